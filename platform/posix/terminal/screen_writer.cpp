#include "platform/posix/terminal/screen_writer.h"

#include "platform/posix/terminal/cp437.h"

namespace {

constexpr uint8_t kDefaultColour = 0xFF;  // the terminal's own foreground or background
constexpr int kUnknown = -1;

// A run of wanted blanks at least this long is erased (ECH) rather than
// written as spaces: ECH and the move after it cost about as much.
constexpr int kMinimumEraseRun = 12;
// Unchanged cells between two changes are rewritten rather than skipped when
// there are at most this many and rewriting them is shorter than a move.
constexpr int kMaximumRewriteGap = 8;

// The terminal's graphic rendition as far as the writer uses it.
struct Pen {
  uint8_t foreground;  // CGA colour 0 to 15, or kDefaultColour
  uint8_t background;  // CGA colour 0 to 7, or kDefaultColour
  bool blink;
};

constexpr Pen kDefaultPen = {kDefaultColour, kDefaultColour, false};

bool operator==(const Pen& a, const Pen& b) {
  return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

struct Position {
  int row;     // kUnknown only right after a full-screen clear
  int column;  // kUnknown after the last column was written or the position was lost
};

// Where the bytes go and what the terminal is known to be in while they are
// being produced.
struct Writer {
  bool fullScreen;
  Position cursor;
  Pen pen;
  std::string* out;
};

Pen PenOfAttribute(TextAttribute attribute, bool fullScreen) {
  Pen pen;
  pen.foreground = attribute & kAttributeForegroundMask;
  pen.background = (attribute & kAttributeBackgroundMask) >> 4;
  pen.blink = (attribute & kAttributeBlink) != 0;
  if (!fullScreen) {
    if (pen.foreground == 7) pen.foreground = kDefaultColour;
    if (pen.background == 0) pen.background = kDefaultColour;
  }
  return pen;
}

bool IsBlank(uint8_t character) { return Cp437ToUnicode(character) == ' '; }

// True when the two cells look the same on the terminal: the same glyph and
// background, and for a glyph that is not blank the same foreground and blink.
bool LooksSame(const Cell& a, const Cell& b, bool fullScreen) {
  if (Cp437ToUnicode(a.character) != Cp437ToUnicode(b.character)) return false;
  const Pen penA = PenOfAttribute(a.attribute, fullScreen);
  const Pen penB = PenOfAttribute(b.attribute, fullScreen);
  if (penA.background != penB.background) return false;
  return IsBlank(a.character) || (penA.foreground == penB.foreground && penA.blink == penB.blink);
}

// ANSI numbers its colours with red in bit 0 and blue in bit 2; CGA the other
// way round.
int AnsiColour(uint8_t cgaColour) {
  return (cgaColour & 0x0A) | ((cgaColour & 1) << 2) | ((cgaColour & 4) >> 2);
}

void AppendNumber(int value, std::string* out) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out->push_back(digits[--count]);
}

void AppendForegroundParameter(uint8_t colour, std::string* out) {
  if (colour == kDefaultColour) {
    out->append("39");
  } else {
    const int ansi = AnsiColour(colour);
    AppendNumber(ansi < 8 ? 30 + ansi : 90 + ansi - 8, out);
  }
}

void AppendBackgroundParameter(uint8_t colour, std::string* out) {
  if (colour == kDefaultColour) {
    out->append("49");
  } else {
    AppendNumber(40 + AnsiColour(colour), out);
  }
}

void AppendSeparated(const std::string& parameter, std::string* parameters) {
  if (!parameters->empty()) parameters->push_back(';');
  parameters->append(parameter);
}

// SGR parameters that change only what differs.
std::string ChangingParameters(const Pen& from, const Pen& to) {
  std::string parameters;
  std::string one;
  if (from.foreground != to.foreground) {
    AppendForegroundParameter(to.foreground, &one);
    AppendSeparated(one, &parameters);
    one.clear();
  }
  if (from.background != to.background) {
    AppendBackgroundParameter(to.background, &one);
    AppendSeparated(one, &parameters);
  }
  if (from.blink != to.blink) AppendSeparated(to.blink ? "5" : "25", &parameters);
  return parameters;
}

// SGR parameters that reset everything, then set what is not the default.
std::string ResettingParameters(const Pen& to) {
  std::string parameters = ChangingParameters(kDefaultPen, to);
  return parameters.empty() ? parameters : "0;" + parameters;
}

void SetPen(Writer* writer, const Pen& pen) {
  if (writer->pen == pen) return;
  const std::string changing = ChangingParameters(writer->pen, pen);
  const std::string resetting = ResettingParameters(pen);
  writer->out->append("\x1b[");
  writer->out->append(resetting.size() < changing.size() ? resetting : changing);
  writer->out->push_back('m');
  writer->pen = pen;
}

std::string Sequence(int count, char final) {
  std::string sequence = "\x1b[";
  if (count != 1) AppendNumber(count, &sequence);
  sequence.push_back(final);
  return sequence;
}

// The shortest way along the row from a column (kUnknown: not known) to
// another, by CR, BS, CUF, CUB or CHA.
std::string HorizontalMove(int from, int to) {
  if (from == to) return "";
  if (to == 0) return "\r";
  std::string best = Sequence(to + 1, 'G');
  if (from == kUnknown) return best;
  auto consider = [&best](const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
  };
  if (to > from) {
    consider(Sequence(to - from, 'C'));
    consider("\r" + Sequence(to, 'C'));
  } else {
    consider(Sequence(from - to, 'D'));
    if (from - to <= 3) consider(std::string(static_cast<size_t>(from - to), '\b'));
  }
  return best;
}

// Moves down by LF, which keeps the column (no output processing) and, in
// inline mode, scrolls the terminal when the cursor is on its last line.
std::string VerticalMove(int from, int to, bool fullScreen) {
  if (to == from) return "";
  if (to < from) return Sequence(from - to, 'A');
  std::string lineFeeds(static_cast<size_t>(to - from), '\n');
  if (!fullScreen) return lineFeeds;
  const std::string down = Sequence(to - from, 'B');
  return down.size() < lineFeeds.size() ? down : lineFeeds;
}

void MoveTo(Writer* writer, Position to) {
  const Position from = writer->cursor;
  if (from.row == to.row && from.column == to.column) return;
  if (!writer->fullScreen && to.row > from.row && writer->pen.background != kDefaultColour) {
    // A line feed that scrolls fills the new line with the current background.
    Pen pen = writer->pen;
    pen.background = kDefaultColour;
    SetPen(writer, pen);
  }
  std::string best;
  bool found = false;
  if (writer->fullScreen) {
    best = "\x1b[";
    if (to.row != 0 || to.column != 0) AppendNumber(to.row + 1, &best);
    if (to.column != 0) {
      best.push_back(';');
      AppendNumber(to.column + 1, &best);
    }
    best.push_back('H');
    found = true;
  }
  if (from.row != kUnknown) {
    const std::string relative =
        VerticalMove(from.row, to.row, writer->fullScreen) + HorizontalMove(from.column, to.column);
    if (!found || relative.size() < best.size()) best = relative;
  }
  writer->out->append(best);
  writer->cursor = to;
}

void WriteCell(Writer* writer, const Cell& cell) {
  Pen pen = PenOfAttribute(cell.attribute, writer->fullScreen);
  if (IsBlank(cell.character)) {  // only the background shows
    Pen keep = writer->pen;
    keep.background = pen.background;
    pen = keep;
  }
  SetPen(writer, pen);
  const Utf8Glyph glyph = Cp437ToUtf8(cell.character);
  writer->out->append(glyph.bytes, glyph.length);
  ++writer->cursor.column;
  // After the last column the cursor waits for a wrap (or, on a wider
  // terminal, stands beyond the model): only an absolute column is safe.
  if (writer->cursor.column >= kScreenColumns) writer->cursor.column = kUnknown;
}

// Reaches column `to` of the cursor's row, either by a move or by rewriting
// the cells in between when that is shorter.
void ReachColumn(Writer* writer, const Cell* wantedRow, int to) {
  const int from = writer->cursor.column;
  const Position target = {writer->cursor.row, to};
  if (from == kUnknown || to <= from || to - from > kMaximumRewriteGap) {
    MoveTo(writer, target);
    return;
  }
  std::string moved;
  Writer moving = *writer;
  moving.out = &moved;
  MoveTo(&moving, target);
  std::string rewritten;
  Writer rewriting = *writer;
  rewriting.out = &rewritten;
  for (int column = from; column < to; ++column) WriteCell(&rewriting, wantedRow[column]);
  const Writer& chosen = rewritten.size() < moved.size() ? rewriting : moving;
  writer->out->append(*chosen.out);
  writer->pen = chosen.pen;
  writer->cursor = chosen.cursor;
}

// The number of cells from `column` that an erase should cover: up to the
// last changed cell of the run of wanted blanks on one background.
int EraseRunLength(const Cell* shownRow, const Cell* wantedRow, int column, bool fullScreen) {
  const uint8_t background = PenOfAttribute(wantedRow[column].attribute, fullScreen).background;
  int length = 0;
  for (int end = column; end < kScreenColumns; ++end) {
    const Cell& wanted = wantedRow[end];
    if (!IsBlank(wanted.character) || PenOfAttribute(wanted.attribute, fullScreen).background != background) break;
    if (!LooksSame(shownRow[end], wanted, fullScreen)) length = end - column + 1;
  }
  return length;
}

void EraseCells(Writer* writer, const Cell& blank, int count) {
  Pen pen = writer->pen;
  pen.background = PenOfAttribute(blank.attribute, writer->fullScreen).background;
  SetPen(writer, pen);
  writer->out->append(Sequence(count, 'X'));  // ECH: the cursor stays
}

void DrawRowChanges(Writer* writer, const Cell* shownRow, const Cell* wantedRow, int row) {
  for (int column = 0; column < kScreenColumns; ++column) {
    const Cell& wanted = wantedRow[column];
    if (LooksSame(shownRow[column], wanted, writer->fullScreen)) continue;
    if (writer->cursor.row == row) {
      ReachColumn(writer, wantedRow, column);
    } else {
      MoveTo(writer, {row, column});
    }
    if (IsBlank(wanted.character)) {
      const int run = EraseRunLength(shownRow, wantedRow, column, writer->fullScreen);
      if (run >= kMinimumEraseRun) {
        EraseCells(writer, wanted, run);
        column += run - 1;
        continue;
      }
    }
    WriteCell(writer, wanted);
  }
}

void Finish(Writer* writer, const Screen& wanted) {
  MoveTo(writer, {wanted.cursorRow, wanted.cursorColumn});
  if (!(writer->pen == kDefaultPen)) writer->out->append("\x1b[m");
}

// The rows an inline model may write: none below the cursor's.
int LastRowToWrite(const Screen& wanted) {
  return wanted.fullScreen ? kScreenRows - 1 : wanted.cursorRow;
}

// The background that most of the wanted blanks have: the colour to clear to.
uint8_t CommonBlankBackground(const Screen& wanted) {
  int counts[8] = {};
  for (const auto& row : wanted.cells) {
    for (const Cell& cell : row) {
      if (IsBlank(cell.character)) ++counts[(cell.attribute & kAttributeBackgroundMask) >> 4];
    }
  }
  uint8_t best = 0;
  for (uint8_t colour = 1; colour < 8; ++colour) {
    if (counts[colour] > counts[best]) best = colour;
  }
  return best;
}

// Clears the whole terminal (ED 2) to the most common background, then draws
// the rest.
void DrawFullScreenAfterClear(Position cursor, const Screen& wanted, std::string* out) {
  const uint8_t background = CommonBlankBackground(wanted);
  Writer writer = {true, cursor, kDefaultPen, out};
  SetPen(&writer, {kDefaultColour, background, false});
  out->append("\x1b[2J");  // the cursor stays
  Cell cleared[kScreenColumns];
  for (Cell& cell : cleared) cell = {' ', static_cast<TextAttribute>(background << 4 | 7)};
  for (int row = 0; row < kScreenRows; ++row) DrawRowChanges(&writer, cleared, wanted.cells[row], row);
  Finish(&writer, wanted);
}

}  // namespace

void WriteScreenUpdate(const Screen& shown, const Screen& wanted, std::string* out) {
  if (shown.fullScreen != wanted.fullScreen) {
    WriteScreenRepaint(shown.cursorRow, wanted, out);
    return;
  }
  std::string changes;
  Writer writer = {wanted.fullScreen, {shown.cursorRow, shown.cursorColumn}, kDefaultPen, &changes};
  for (int row = 0; row <= LastRowToWrite(wanted); ++row) {
    DrawRowChanges(&writer, shown.cells[row], wanted.cells[row], row);
  }
  Finish(&writer, wanted);
  if (wanted.fullScreen) {
    std::string cleared;
    DrawFullScreenAfterClear({shown.cursorRow, shown.cursorColumn}, wanted, &cleared);
    if (cleared.size() < changes.size()) changes.swap(cleared);
  }
  out->append(changes);
}

void WriteScreenRepaint(uint8_t cursorRow, const Screen& wanted, std::string* out) {
  if (wanted.fullScreen) {
    DrawFullScreenAfterClear({kUnknown, kUnknown}, wanted, out);
    return;
  }
  Writer writer = {false, {cursorRow, kUnknown}, kDefaultPen, out};
  Cell blank[kScreenColumns];
  for (Cell& cell : blank) cell = {' ', 0x07};
  for (int row = 0; row <= LastRowToWrite(wanted); ++row) {
    MoveTo(&writer, {row, 0});
    Pen pen = writer.pen;
    pen.background = kDefaultColour;
    SetPen(&writer, pen);
    out->append("\x1b[K");  // EL in the default background: the line is ours
    DrawRowChanges(&writer, blank, wanted.cells[row], row);
  }
  Finish(&writer, wanted);
}
