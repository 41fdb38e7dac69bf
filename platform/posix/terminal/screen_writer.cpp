#include "platform/posix/terminal/screen_writer.h"

#include <string.h>

#include "platform/posix/terminal/cp437.h"

namespace {

constexpr uint8_t kDefaultColour = Pen::kDefaultColour;
constexpr int kUnknown = -1;
constexpr char kSaveCursor[] = "\0337";     // DECSC, ESC 7
constexpr char kRestoreCursor[] = "\0338";  // DECRC, ESC 8

// Unchanged cells between two changes are rewritten rather than skipped when
// there are at most this many and rewriting them is shorter than a move (no
// move along a row costs more than five bytes).
constexpr int kMaximumRewriteGap = 8;

bool operator==(const Pen& a, const Pen& b) {
  return a.known == b.known && a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

struct Position {
  int row;     // kUnknown only right after a full-screen clear
  int column;  // kUnknown after the last column was written or the position was lost
};

// Where the bytes go and what the terminal is known to be in while they are
// being produced.
struct Writer {
  bool fullScreen;
  bool backColourErase;
  int columns;  // model columns drawn from column 0; the last of them may be the terminal's last
  Position cursor;
  Pen pen;
  std::string* out;
  const GlyphTable* glyphs;  // null: UTF-8
  bool decGraphics;          // DEC special graphics is G0, not ASCII
  bool repeats;              // REP may follow a glyph
  bool maySave;              // DECSC and DECRC may be used
  bool saved;                // ESC 7 saved the frame's last position, with ASCII as G0 and savedPen
  Pen savedPen;
};

Writer MakeWriter(const TerminalProfile& profile, bool fullScreen, int columns, Position cursor, const Pen& pen,
                  std::string* out) {
  return {fullScreen,
          profile.backColourErase,
          columns,
          cursor,
          pen,
          out,
          profile.glyphs,
          false,
          profile.repeatsCharacters,
          profile.savesCursorApart,
          false,
          Pen{}};
}

Pen PenOfAttribute(TextAttribute attribute, bool fullScreen) {
  Pen pen;
  pen.known = true;
  pen.foreground = attribute & kAttributeForegroundMask;
  pen.background = (attribute & kAttributeBackgroundMask) >> 4;
  pen.blink = (attribute & kAttributeBlink) != 0;
  if (!fullScreen) {
    if (pen.foreground == 7) pen.foreground = kDefaultColour;
    if (pen.background == 0) pen.background = kDefaultColour;
  }
  return pen;
}

uint8_t BackgroundOf(const Cell& cell, bool fullScreen) {
  return PenOfAttribute(cell.attribute, fullScreen).background;
}

bool IsBlank(uint8_t character) { return Cp437ToUnicode(character) == ' '; }

// True when the two cells look the same on the terminal: the same glyph and
// background, and for a glyph that is not blank the same foreground and blink.
// PenOfAttribute maps each field one to one, so the attributes' own bits tell.
bool LooksSame(const Cell& a, const Cell& b) {
  if (Cp437ToUnicode(a.character) != Cp437ToUnicode(b.character)) return false;
  const TextAttribute differing = a.attribute ^ b.attribute;
  return differing == 0 || ((differing & kAttributeBackgroundMask) == 0 && IsBlank(a.character));
}

// Marks which of a row's first `columns` cells must be drawn; a null shown
// row stands for a row whose cells match nothing wanted. The writer weighs
// many ways of drawing a frame, each asking of the same cells.
void MarkRowChanges(const Cell* shownRow, const Cell* wantedRow, int columns, bool* changed) {
  if (shownRow != nullptr && memcmp(shownRow, wantedRow, sizeof(Cell) * static_cast<size_t>(columns)) == 0) {
    memset(changed, 0, static_cast<size_t>(columns));
    return;
  }
  for (int column = 0; column < columns; ++column) {
    changed[column] = shownRow == nullptr || !LooksSame(shownRow[column], wantedRow[column]);
  }
}

// Whether an erase can leave cells of this background: with back-colour
// erase any (the background is set first), without it only the terminal's
// own default.
bool CanErase(const Writer& writer, uint8_t background) {
  return writer.backColourErase || background == kDefaultColour;
}

// ANSI numbers its colours with red in bit 0 and blue in bit 2; CGA the other
// way round.
int AnsiColour(uint8_t cgaColour) { return (cgaColour & 0x0A) | ((cgaColour & 1) << 2) | ((cgaColour & 4) >> 2); }

// A control sequence weighed against others before one is sent. The
// writer weighs several at every change it draws, so they are built here,
// not in strings. The longest is an inline move down the whole screen.
struct Bytes {
  static constexpr size_t kCapacity = 2 * kScreenRows + 16;
  char text[kCapacity];
  size_t length = 0;

  Bytes& Add(char c) {
    if (length < kCapacity) text[length++] = c;
    return *this;
  }
  Bytes& Add(const char* s) {
    while (*s != '\0') Add(*s++);
    return *this;
  }
  Bytes& Add(const Bytes& other) {
    for (size_t i = 0; i < other.length; ++i) Add(other.text[i]);
    return *this;
  }
  Bytes& AddNumber(int value) {
    char digits[8];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (count > 0) Add(digits[--count]);
    return *this;
  }
  bool ShorterThan(const Bytes& other) const { return length < other.length; }
};

void Append(const Bytes& bytes, std::string* out) { out->append(bytes.text, bytes.length); }

void AddForegroundParameter(uint8_t colour, Bytes* out) {
  if (colour == kDefaultColour) {
    out->Add("39");
  } else {
    const int ansi = AnsiColour(colour);
    out->AddNumber(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
  }
}

void AddBackgroundParameter(uint8_t colour, Bytes* out) {
  if (colour == kDefaultColour) {
    out->Add("49");
  } else {
    out->AddNumber(40 + AnsiColour(colour));
  }
}

void AddSeparator(Bytes* parameters) {
  if (parameters->length > 0) parameters->Add(';');
}

// SGR parameters that change only what differs, after `prefix`.
Bytes ChangingParameters(const Pen& from, const Pen& to, const char* prefix = "") {
  Bytes parameters;
  parameters.Add(prefix);
  if (from.foreground != to.foreground) {
    AddSeparator(&parameters);
    AddForegroundParameter(to.foreground, &parameters);
  }
  if (from.background != to.background) {
    AddSeparator(&parameters);
    AddBackgroundParameter(to.background, &parameters);
  }
  if (from.blink != to.blink) {
    AddSeparator(&parameters);
    parameters.Add(to.blink ? "5" : "25");
  }
  return parameters;
}

// SGR parameters that reset everything, then set what is not the default
// (empty: SGR 0 alone).
Bytes ResettingParameters(const Pen& to) {
  Pen reset;
  reset.known = true;
  reset.foreground = kDefaultColour;
  reset.background = kDefaultColour;
  Bytes parameters = ChangingParameters(reset, to, "0");
  if (parameters.length == 1) parameters.length = 0;
  return parameters;
}

void SetPen(Writer* writer, const Pen& pen) {
  if (writer->pen == pen) return;
  Bytes parameters = ResettingParameters(pen);
  if (writer->pen.known) {
    const Bytes changing = ChangingParameters(writer->pen, pen);
    if (changing.ShorterThan(parameters)) parameters = changing;
  }
  writer->out->append("\x1b[");
  Append(parameters, writer->out);
  writer->out->push_back('m');
  writer->pen = pen;
}

// Sets the background only, for a blank or an erase: foreground and blink
// stay as they are, or become the default if they are not known.
void SetBackground(Writer* writer, uint8_t background) {
  Pen pen = writer->pen;
  if (!pen.known) {
    pen.known = true;
    pen.foreground = kDefaultColour;
    pen.blink = false;
  }
  pen.background = background;
  SetPen(writer, pen);
}

// Readies an erase that is to leave `background` (CanErase true). Without
// back-colour erase the pen's colours do not matter, but a rendition not
// known may hold an inverse that some terminals erase with.
void SetEraseBackground(Writer* writer, uint8_t background) {
  if (writer->backColourErase) {
    SetBackground(writer, background);
  } else if (!writer->pen.known) {
    SetBackground(writer, kDefaultColour);
  }
}

Bytes Sequence(int count, char final) {
  Bytes sequence;
  sequence.Add("\x1b[");
  if (count != 1) sequence.AddNumber(count);
  return sequence.Add(final);
}

// The shortest way along the row from a column (kUnknown: not known) to
// another, by CR, BS, CUF, CUB or CHA.
Bytes HorizontalMove(int from, int to) {
  Bytes best;
  if (from == to) return best;
  if (to == 0) return best.Add('\r');
  best = Sequence(to + 1, 'G');
  auto consider = [&best](const Bytes& candidate) {
    if (candidate.ShorterThan(best)) best = candidate;
  };
  consider(Bytes().Add('\r').Add(Sequence(to, 'C')));
  if (from == kUnknown) return best;
  if (to > from) {
    consider(Sequence(to - from, 'C'));
  } else {
    consider(Sequence(from - to, 'D'));
    if (from - to <= 3) {
      Bytes backspaces;
      for (int i = from - to; i > 0; --i) backspaces.Add('\b');
      consider(backspaces);
    }
  }
  return best;
}

Bytes AbsoluteMove(Position to) {
  Bytes move;
  move.Add("\x1b[");
  if (to.row != 0 || to.column != 0) move.AddNumber(to.row + 1);
  if (to.column != 0) move.Add(';').AddNumber(to.column + 1);
  return move.Add('H');
}

// The shortest relative move. Full screen goes down by LF or CUD (the
// writer never goes below the last row, so neither scrolls); inline goes
// down by CR LF, which starts each line in the first column whatever the
// terminal's output processing and scrolls the terminal on its last line.
Bytes RelativeMove(Position from, Position to, bool fullScreen) {
  if (to.row < from.row) return Sequence(from.row - to.row, 'A').Add(HorizontalMove(from.column, to.column));
  if (to.row == from.row) return HorizontalMove(from.column, to.column);
  const int down = to.row - from.row;
  Bytes move;
  if (!fullScreen) {
    for (int i = 0; i < down; ++i) move.Add("\r\n");
    return move.Add(HorizontalMove(0, to.column));
  }
  const Bytes cursorDown = Sequence(down, 'B');
  if (cursorDown.length < static_cast<size_t>(down)) {
    move = cursorDown;
  } else {
    for (int i = 0; i < down; ++i) move.Add('\n');
  }
  return move.Add(HorizontalMove(from.column, to.column));
}

void MoveTo(Writer* writer, Position to) {
  const Position from = writer->cursor;
  if (from.row == to.row && from.column == to.column) return;
  if (!writer->fullScreen && to.row > from.row && writer->backColourErase &&
      (!writer->pen.known || writer->pen.background != kDefaultColour)) {
    // A line feed that scrolls fills the new line with the current background.
    SetBackground(writer, kDefaultColour);
  }
  Bytes best;
  if (writer->fullScreen) best = AbsoluteMove(to);
  if (from.row != kUnknown) {
    const Bytes relative = RelativeMove(from, to, writer->fullScreen);
    if (!writer->fullScreen || relative.ShorterThan(best)) best = relative;
  }
  Append(best, writer->out);
  writer->cursor = to;
}

void DesignateG0(Writer* writer, bool decGraphics) {
  if (writer->decGraphics == decGraphics) return;
  writer->out->append(decGraphics ? "\x1b(0" : "\x1b(B");
  writer->decGraphics = decGraphics;
}

void AppendGlyph(Writer* writer, uint8_t character) {
  if (writer->glyphs == nullptr) {
    const uint32_t codePoint = Cp437ToUnicode(character);
    if (codePoint < 0x80) {  // most of any screen: one byte, its own UTF-8
      writer->out->push_back(static_cast<char>(codePoint));
      return;
    }
    const Utf8Glyph glyph = Cp437ToUtf8(character);
    writer->out->append(glyph.bytes, glyph.length);
    return;
  }
  const TerminalGlyph& glyph = writer->glyphs->glyphs[character];
  if (glyph.set != GlyphSet::kEither) DesignateG0(writer, glyph.set == GlyphSet::kDecGraphics);
  writer->out->append(glyph.bytes, glyph.length);
}

void SetPenFor(Writer* writer, const Cell& cell) {
  if (IsBlank(cell.character)) {  // only the background shows
    SetBackground(writer, BackgroundOf(cell, writer->fullScreen));
  } else {
    SetPen(writer, PenOfAttribute(cell.attribute, writer->fullScreen));
  }
}

// After the last column drawn the cursor waits for a wrap (or, on a wider
// terminal, stands beyond it): only an absolute column is safe.
void Advance(Writer* writer, int cells) {
  writer->cursor.column += cells;
  if (writer->cursor.column >= writer->columns) writer->cursor.column = kUnknown;
}

void WriteCell(Writer* writer, const Cell& cell) {
  SetPenFor(writer, cell);
  AppendGlyph(writer, cell.character);
  Advance(writer, 1);
}

// True when the terminal draws the two characters with the same bytes in
// the same G0 set.
bool SameGlyph(const Writer& writer, uint8_t a, uint8_t b) {
  if (writer.glyphs == nullptr) return Cp437ToUnicode(a) == Cp437ToUnicode(b);
  const TerminalGlyph& glyphA = writer.glyphs->glyphs[a];
  const TerminalGlyph& glyphB = writer.glyphs->glyphs[b];
  return glyphA.set == glyphB.set && glyphA.length == glyphB.length &&
         memcmp(glyphA.bytes, glyphB.bytes, glyphA.length) == 0;
}

// True when REP right after `written` (drawn in the writer's pen) draws
// `cell` as it is wanted.
bool RepeatDraws(const Writer& writer, const Cell& written, const Cell& cell) {
  if (!SameGlyph(writer, written.character, cell.character)) return false;
  if (IsBlank(cell.character)) return BackgroundOf(cell, writer.fullScreen) == writer.pen.background;
  return PenOfAttribute(cell.attribute, writer.fullScreen) == writer.pen;
}

// A writer that produces into its own string, from the state of another.
struct Trial {
  std::string bytes;
  Writer writer;
  explicit Trial(const Writer& from) : writer(from) { writer.out = &bytes; }
};

void Adopt(Writer* writer, const Trial& trial) {
  std::string* out = writer->out;
  out->append(trial.bytes);
  *writer = trial.writer;
  writer->out = out;
}

// Reaches `to` by a move, or, along the cursor's row, by rewriting the cells
// in between when that is shorter.
void Reach(Writer* writer, const Cell* wantedRow, Position to) {
  const Position from = writer->cursor;
  if (from.row == to.row && from.column == to.column) return;
  Trial moving(*writer);
  MoveTo(&moving.writer, to);
  if (from.row == to.row && from.column != kUnknown && to.column > from.column &&
      to.column - from.column <= kMaximumRewriteGap) {
    Trial rewriting(*writer);
    for (int column = from.column; column < to.column; ++column) WriteCell(&rewriting.writer, wantedRow[column]);
    if (rewriting.bytes.size() < moving.bytes.size()) {
      Adopt(writer, rewriting);
      return;
    }
  }
  Adopt(writer, moving);
}

size_t MoveCost(const Writer& writer, const Cell* wantedRow, Position to) {
  Trial trial(writer);
  Reach(&trial.writer, wantedRow, to);
  return trial.bytes.size();
}

// The next changed column of a row from `column` before `end`, or kUnknown.
int NextChange(const bool* changed, int column, int end) {
  for (; column < end; ++column) {
    if (changed[column]) return column;
  }
  return kUnknown;
}

// Right after the cell at `column` was written: repeats it by REP over the
// cells after it that look the same, up to the last of them that changed,
// when that, with the move to the next change, is shorter than writing those
// cells. Returns the last column drawn.
int RepeatWhereShorter(Writer* writer, const bool* changed, const Cell* wantedRow, int row, int column, int end,
                       Position next) {
  if (!writer->repeats || writer->cursor.column == kUnknown) return column;
  const Cell& written = wantedRow[column];
  int lastChanged = column;
  int runEnd = column + 1;
  for (; runEnd < end && RepeatDraws(*writer, written, wantedRow[runEnd]); ++runEnd) {
    if (changed[runEnd]) lastChanged = runEnd;
  }
  // libvterm (and so neovim's terminal) takes a wrap as pending once REP
  // leaves the cursor in the last column, before anything is written there.
  if (lastChanged == writer->columns - 2) --lastChanged;
  const int count = lastChanged - column;
  if (count <= 0) return column;
  const int later = NextChange(changed, lastChanged + 1, end);
  const Position after = later != kUnknown ? Position{row, later} : next;
  Trial writing(*writer);
  for (int cell = column + 1; cell <= lastChanged; ++cell) {
    if (!changed[cell]) continue;
    Reach(&writing.writer, wantedRow, {row, cell});
    WriteCell(&writing.writer, wantedRow[cell]);
  }
  Trial repeating(*writer);
  Append(Sequence(count, 'b'), &repeating.bytes);
  Advance(&repeating.writer, count);
  if (repeating.bytes.size() + MoveCost(repeating.writer, wantedRow, after) >=
      writing.bytes.size() + MoveCost(writing.writer, wantedRow, after)) {
    return column;
  }
  Adopt(writer, repeating);
  return lastChanged;
}

// Writes the changed cells of columns [begin, end) of one row. A run of
// wanted blanks on one background is erased (ECH, or EL when it reaches the
// end of the row) instead when that, with the move to `next` (the next
// change after the run, or where the cursor goes after it), is shorter.
void DrawRowChanges(Writer* writer, const bool* changed, const Cell* wantedRow, int row, int begin, int end,
                    Position next) {
  const bool fullScreen = writer->fullScreen;
  for (int column = begin; column < end; ++column) {
    if (!changed[column]) continue;
    Reach(writer, wantedRow, {row, column});
    const Cell& wanted = wantedRow[column];
    const uint8_t background = BackgroundOf(wanted, fullScreen);
    if (!IsBlank(wanted.character) || !CanErase(*writer, background)) {
      WriteCell(writer, wanted);
      column = RepeatWhereShorter(writer, changed, wantedRow, row, column, end, next);
      continue;
    }
    int runEnd = column;
    int lastChanged = column;
    while (runEnd < end && IsBlank(wantedRow[runEnd].character) &&
           BackgroundOf(wantedRow[runEnd], fullScreen) == background) {
      if (changed[runEnd]) lastChanged = runEnd;
      ++runEnd;
    }
    const int later = NextChange(changed, runEnd, end);
    const Position after = later != kUnknown ? Position{row, later} : next;
    Trial writing(*writer);
    for (int cell = column; cell <= lastChanged; ++cell) {
      if (!changed[cell]) continue;
      Reach(&writing.writer, wantedRow, {row, cell});
      WriteCell(&writing.writer, wantedRow[cell]);
    }
    Trial erasing(*writer);
    SetEraseBackground(&erasing.writer, background);
    const bool toRowEnd = runEnd == writer->columns;
    Append(toRowEnd ? Bytes().Add("\x1b[K") : Sequence(lastChanged - column + 1, 'X'),
           &erasing.bytes);  // the cursor stays
    const bool erase = erasing.bytes.size() + MoveCost(erasing.writer, wantedRow, after) <
                       writing.bytes.size() + MoveCost(writing.writer, wantedRow, after);
    Adopt(writer, erase ? erasing : writing);
    column = lastChanged;
  }
}

// What one frame draws: `rows` model rows from row 0, each against its shown
// row (null: nothing of it matches).
struct Frame {
  const Cell* wanted[kScreenRows];
  int rows;
  Position cursor;                            // where it leaves the cursor
  bool changed[kScreenRows][kScreenColumns];  // the cells to draw, against what is shown
};

// The first change of every row (kUnknown: none), and the first one after
// it or else the cursor.
struct NextChanges {
  int first[kScreenRows];
  Position after[kScreenRows];

  NextChanges(const Frame& frame, int columns) {
    Position next = frame.cursor;
    for (int row = frame.rows - 1; row >= 0; --row) {
      after[row] = next;
      first[row] = NextChange(frame.changed[row], 0, columns);
      if (first[row] != kUnknown) next = {row, first[row]};
    }
  }
};

// Leaves the cursor where the frame has it and ASCII as G0: by a move, or by
// restoring the position saved at the frame's start when that is shorter.
void Finish(Writer* writer, const Frame& frame) {
  const Cell* cursorRow = frame.wanted[frame.cursor.row];
  Trial moving(*writer);
  Reach(&moving.writer, cursorRow, frame.cursor);
  DesignateG0(&moving.writer, false);
  if (writer->saved) {
    Trial restoring(*writer);
    DesignateG0(&restoring.writer, false);
    // A glyph in the last column leaves a wrap pending, which DECRC does not
    // clear in every terminal (libvterm keeps it): a carriage return does.
    if (writer->cursor.column == kUnknown) restoring.bytes.push_back('\r');
    restoring.bytes.append(kRestoreCursor);
    restoring.writer.cursor = frame.cursor;
    restoring.writer.pen = writer->savedPen;
    restoring.writer.saved = false;
    if (restoring.bytes.size() < moving.bytes.size()) {
      Adopt(writer, restoring);
      return;
    }
  }
  moving.writer.saved = false;
  Adopt(writer, moving);
}

// Where the wanted cells from some place to the end of the frame are all
// blanks on one background that an erase can give, counted in cells of
// writer.columns a row: kScreenRows * writer.columns when there is no such
// place.
int BlankTailStart(const Writer& writer, const Frame& frame, uint8_t* background) {
  const int columns = writer.columns;
  const Cell& last = frame.wanted[frame.rows - 1][columns - 1];
  *background = BackgroundOf(last, writer.fullScreen);
  if (!IsBlank(last.character) || !CanErase(writer, *background)) return kScreenRows * columns;
  for (int row = frame.rows - 1; row >= 0; --row) {
    for (int column = columns - 1; column >= 0; --column) {
      const Cell& cell = frame.wanted[row][column];
      if (!IsBlank(cell.character) || BackgroundOf(cell, writer.fullScreen) != *background) {
        return row * columns + column + 1;
      }
    }
  }
  return 0;
}

// Draws the changes of a frame row by row. On a full screen whose wanted
// cells end in blanks of one background, the writer may instead erase from
// a change in that tail to the end of the screen (ED): each row's first
// change in the tail is a place to do so, and the shortest of these, or none,
// is taken.
void DrawChanges(Writer* writer, const Frame& frame) {
  const bool fullScreen = writer->fullScreen;
  uint8_t tailBackground = 0;
  const int columns = writer->columns;
  const int tailStart = fullScreen ? BlankTailStart(*writer, frame, &tailBackground) : kScreenRows * columns;
  const size_t startLength = writer->out->size();

  const NextChanges nextChanges(frame, columns);
  bool erased = false;
  size_t bestLength = 0;
  size_t bestPrefix = 0;
  Writer bestWriter = *writer;
  std::string bestEnding;

  for (int row = 0; row < frame.rows; ++row) {
    if (nextChanges.first[row] == kUnknown) continue;
    const bool* changed = frame.changed[row];
    const Cell* wantedRow = frame.wanted[row];
    int split = 0;
    if (row == tailStart / columns) split = tailStart % columns;
    if (row < tailStart / columns) split = columns;
    const Position next = nextChanges.after[row];
    const int tailChange = NextChange(changed, split, columns);
    DrawRowChanges(writer, changed, wantedRow, row, 0, split,
                   tailChange != kUnknown ? Position{row, tailChange} : next);
    if (tailChange != kUnknown) {
      Trial erasing(*writer);
      Reach(&erasing.writer, wantedRow, {row, tailChange});
      SetEraseBackground(&erasing.writer, tailBackground);
      erasing.bytes.append("\x1b[J");  // the cursor stays
      Finish(&erasing.writer, frame);
      const size_t length = writer->out->size() - startLength + erasing.bytes.size();
      if (!erased || length < bestLength) {
        erased = true;
        bestLength = length;
        bestPrefix = writer->out->size();
        bestWriter = erasing.writer;
        bestWriter.out = writer->out;
        bestEnding = erasing.bytes;
      }
    }
    DrawRowChanges(writer, changed, wantedRow, row, split, columns, next);
  }
  Finish(writer, frame);
  if (erased && bestLength < writer->out->size() - startLength) {
    writer->out->resize(bestPrefix);
    writer->out->append(bestEnding);
    *writer = bestWriter;
  }
}

// Draws the changes of a frame, saving the cursor first where that is
// shorter and the profile allows it: only on a full screen (inline, a line
// feed may scroll the saved place away), with the cursor at a known place
// that is the frame's last, and G0 ASCII. The rendition saved is the pen as
// it is, or the first cell's when setting it before the save costs nothing
// more: the restore then leaves the pen the frame draws with, and the next
// frame needs no new one.
void DrawFrame(Writer* writer, const Frame& frame) {
  const Position at = writer->cursor;
  const NextChanges nextChanges(frame, writer->columns);
  int firstRow = 0;
  while (firstRow < frame.rows && nextChanges.first[firstRow] == kUnknown) ++firstRow;
  if (!writer->fullScreen || !writer->maySave || writer->decGraphics || at.row != frame.cursor.row ||
      at.column != frame.cursor.column || firstRow == frame.rows) {
    DrawChanges(writer, frame);
    return;
  }
  Trial plain(*writer);
  DrawChanges(&plain.writer, frame);
  Trial* best = &plain;
  Trial penFirst(*writer);
  SetPenFor(&penFirst.writer, frame.wanted[firstRow][nextChanges.first[firstRow]]);
  Trial penAsItIs(*writer);
  const bool twoPens = !penFirst.bytes.empty();
  for (Trial* saving : {&penFirst, &penAsItIs}) {
    if (saving == &penAsItIs && !twoPens) break;
    saving->bytes.append(kSaveCursor);
    saving->writer.saved = true;
    saving->writer.savedPen = saving->writer.pen;
    DrawChanges(&saving->writer, frame);
    if (saving->bytes.size() < best->bytes.size()) best = saving;
  }
  Adopt(writer, *best);
}

int DrawnRows(const TerminalProfile& profile) {
  return profile.rows < 1 ? 1 : profile.rows > kScreenRows ? kScreenRows : profile.rows;
}

int DrawnColumns(const TerminalProfile& profile) {
  return profile.columns < 1 ? 1 : profile.columns > kScreenColumns ? kScreenColumns : profile.columns;
}

int ClampRow(int row, const TerminalProfile& profile) {
  const int rows = DrawnRows(profile);
  return row < rows ? row : rows - 1;
}

int ClampColumn(int column, const TerminalProfile& profile) {
  const int columns = DrawnColumns(profile);
  return column < columns ? column : columns - 1;
}

// The frame of a model over the rows of `shown`, or where that is null over
// the one row `everyRow` on every row (null too: nothing matches). An inline
// frame writes no row below the cursor's.
Frame FrameOf(const Screen* shown, const Cell* everyRow, const Screen& wanted, const TerminalProfile& profile) {
  Frame frame;
  frame.cursor = {ClampRow(wanted.cursorRow, profile), ClampColumn(wanted.cursorColumn, profile)};
  frame.rows = wanted.fullScreen ? DrawnRows(profile) : frame.cursor.row + 1;
  for (int row = 0; row < kScreenRows; ++row) frame.wanted[row] = wanted.cells[row];
  for (int row = 0; row < frame.rows; ++row) {
    MarkRowChanges(shown == nullptr ? everyRow : shown->cells[row], wanted.cells[row], DrawnColumns(profile),
                   frame.changed[row]);
  }
  return frame;
}

// The background that most of the wanted blanks have: the colour to clear
// to; `others` gets the number of cells that such a clear leaves to draw.
uint8_t CommonBlankBackground(const Screen& wanted, int rows, int columns, int* others = nullptr) {
  int counts[8] = {};
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = wanted.cells[row][column];
      if (IsBlank(cell.character)) ++counts[(cell.attribute & kAttributeBackgroundMask) >> 4];
    }
  }
  uint8_t best = 0;
  for (uint8_t colour = 1; colour < 8; ++colour) {
    if (counts[colour] > counts[best]) best = colour;
  }
  if (others != nullptr) *others = rows * columns - counts[best];
  return best;
}

// Clears the whole terminal (ED 2), then draws what the clear did not. With
// back-colour erase it clears to the most common background; without, the
// cleared cells have the terminal's own background, which no full-screen
// cell has, so every cell is drawn.
void DrawFullScreenAfterClear(Writer* writer, const Screen& wanted, const TerminalProfile& profile) {
  Cell cleared[kScreenColumns];
  if (writer->backColourErase) {
    const uint8_t background = CommonBlankBackground(wanted, DrawnRows(profile), writer->columns);
    SetBackground(writer, background);
    for (Cell& cell : cleared) cell = {' ', static_cast<TextAttribute>(background << 4 | 7)};
  }
  writer->out->append("\x1b[2J");  // the cursor stays
  DrawFrame(writer, FrameOf(nullptr, writer->backColourErase ? cleared : nullptr, wanted, profile));
}

}  // namespace

void WriteScreenUpdate(const Screen& shown, const Screen& wanted, const TerminalProfile& profile, Pen* pen,
                       std::string* out) {
  if (shown.fullScreen != wanted.fullScreen) {
    WriteScreenRepaint(shown.cursorRow, wanted, profile, pen, out);
    return;
  }
  const Position cursor = {ClampRow(shown.cursorRow, profile), ClampColumn(shown.cursorColumn, profile)};
  std::string changes;
  const int columns = DrawnColumns(profile);
  Writer writer = MakeWriter(profile, wanted.fullScreen, columns, cursor, *pen, &changes);
  DrawFrame(&writer, FrameOf(&shown, nullptr, wanted, profile));
  // A clear costs at least its own bytes and one for every cell it does not
  // leave right: worth trying only against an update longer than that.
  int leftToDraw = kScreenRows * columns;
  if (wanted.fullScreen && profile.backColourErase) {
    CommonBlankBackground(wanted, DrawnRows(profile), columns, &leftToDraw);
  }
  if (wanted.fullScreen && changes.size() > static_cast<size_t>(leftToDraw) + 4) {
    std::string cleared;
    Writer clearing = MakeWriter(profile, true, columns, cursor, *pen, &cleared);
    DrawFullScreenAfterClear(&clearing, wanted, profile);
    if (cleared.size() < changes.size()) {
      changes.swap(cleared);
      writer.pen = clearing.pen;
    }
  }
  out->append(changes);
  *pen = writer.pen;
}

void WriteScreenRepaint(uint8_t cursorRow, const Screen& wanted, const TerminalProfile& profile, Pen* pen,
                        std::string* out) {
  if (wanted.fullScreen) {
    Writer writer = MakeWriter(profile, true, DrawnColumns(profile), {kUnknown, kUnknown}, *pen, out);
    DrawFullScreenAfterClear(&writer, wanted, profile);
    *pen = writer.pen;
    return;
  }
  Writer writer =
      MakeWriter(profile, false, DrawnColumns(profile), {ClampRow(cursorRow, profile), kUnknown}, *pen, out);
  Cell blank[kScreenColumns];
  for (Cell& cell : blank) cell = {' ', 0x07};
  const Frame frame = FrameOf(nullptr, blank, wanted, profile);
  for (int row = 0; row < frame.rows; ++row) {
    const Position next = row + 1 < frame.rows ? Position{row + 1, 0} : frame.cursor;
    MoveTo(&writer, {row, 0});
    SetEraseBackground(&writer, kDefaultColour);
    out->append("\x1b[K");  // EL to the default background: the line is ours
    DrawRowChanges(&writer, frame.changed[row], wanted.cells[row], row, 0, writer.columns, next);
  }
  Finish(&writer, frame);
  *pen = writer.pen;
}
