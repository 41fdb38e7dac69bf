// Fuzzes the screen writer in a real terminal emulator (libvterm).
//
// The input makes a terminal (80x25 or wider and taller, 24 rows, 40, 59 or
// 71 columns and 25 or 10 rows, with or without back-colour erase), a first screen painted into the emulator by
// plain absolute writes of this file's own, then a sequence of wanted
// screens (any character bytes, any attributes, any cursors, inline or full
// screen), each drawn by the writer's update from the one before (or its
// repaint over garbage), with the one Pen carried from step to step as the
// terminal layer does, forgotten when something else sets the rendition.
// After every step the emulator must show exactly the wanted screen: every
// cell of the rows drawn the code page 437 glyph of its byte in its colours
// and blink, the cursor in its place, rows an inline screen does not own
// untouched, and the Pen the writer reports must be the emulator's pen. The
// writer's bytes may hold nothing but its own CSI sequences, CR, LF, BS and
// the UTF-8 of code page 437 glyphs, so no cell byte reaches the terminal
// raw; on a terminal of fewer rows none addresses a row below them.
//
// With bit 0 of the character set byte the terminal is an 8-bit one in a
// Latin-1 locale (bit 1: without DEC special graphics): the writer draws through that
// locale's glyph table, the emulator reads 8-bit bytes, each cell must show
// the table's glyph through the G0 set the table gives it, no byte 80-9F may
// be written, and each step must end with ASCII as G0. With bit 2 the
// terminal has REP, which libvterm implements as terminals do within a line
// (and stops at its end, where xterm would wrap: the writer must reach
// neither); DECSC and DECRC save and restore the position and the rendition,
// but not the G0 designation, which the writer must not rely on.
//
// Input: flags (bit 0 first screen full, bit 1 first wanted screen full,
// bit 2 first step a repaint, bit 3 wider terminal, bit 4 no back-colour
// erase, bit 5 24 rows, or 10 with bits 6-7, which draw 40, 59 or 71 columns
// of 80), the character set byte (above), first cursor row and column, fill character and
// attribute; then steps of: an operation byte (bits 0-1 one to four runs,
// bit 2 repaint, bit 3 full screen or inline flips, bit 4 something else set
// the rendition first, its SGR from the next byte), cursor row and column,
// and the runs of 6 bytes each.
#include <stdint.h>

#include <string>

#include "platform/posix/terminal/screen_writer.h"
#include "tests/fuzz/cp437_glyphs.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/platform/posix/terminal/virtual_terminal.h"

namespace {

int AnsiIndex(int cgaColour) { return (cgaColour & 0x0A) | ((cgaColour & 1) << 2) | ((cgaColour & 4) >> 2); }

// An inline screen shows foreground 7 and background 0 in the terminal's
// own default colours.
bool ColourMatches(const VTermColor& colour, int cgaColour, bool isForeground, bool fullScreen) {
  if (!fullScreen && cgaColour == (isForeground ? 7 : 0)) {
    return isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  }
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == AnsiIndex(cgaColour);
}

// The glyph a cell byte shows: its code page 437 glyph in UTF-8 (no table);
// through a table, what an 8-bit libvterm makes of the table's byte (one
// from A0 up as its 7-bit twin) in the set the table gives it.
uint32_t ExpectedGlyph(const GlyphTable* glyphs, uint8_t character) {
  if (glyphs == nullptr) return kCp437Glyphs[character];
  const TerminalGlyph& glyph = glyphs->glyphs[character];
  if (glyph.set == GlyphSet::kDecGraphics) return DecGraphic(glyph.bytes[0]);
  return static_cast<uint8_t>(glyph.bytes[0]) & 0x7F;
}

// Latin-1's glyph table; libvterm takes FF for DEL and drops it, so that
// byte's glyph is drawn as its look-alike here.
GlyphTable Latin1Glyphs(bool decGraphics) {
  GlyphTable glyphs;
  BuildGlyphTable("ISO-8859-1", decGraphics, &glyphs);
  for (TerminalGlyph& glyph : glyphs.glyphs) {
    if (static_cast<uint8_t>(glyph.bytes[0]) == 0xFF) glyph = {{'y'}, 1, GlyphSet::kAscii};
  }
  return glyphs;
}

// The bytes of a cell's glyph with G0 as ASCII before and after.
std::string GlyphBytes(const GlyphTable* glyphs, uint8_t character) {
  if (glyphs == nullptr) return Utf8(kCp437Glyphs[character]);
  const TerminalGlyph& glyph = glyphs->glyphs[character];
  const std::string bytes(glyph.bytes, glyph.length);
  return glyph.set == GlyphSet::kDecGraphics ? "\x1b(0" + bytes + "\x1b(B" : bytes;
}

bool ShowsCell(const VirtualTerminal& emulator, int row, int column, const Cell& cell, bool fullScreen,
               const GlyphTable* glyphs) {
  const VTermScreenCell shown = emulator.CellAt(row, column);
  const uint32_t glyph = ExpectedGlyph(glyphs, cell.character);
  const uint32_t shownGlyph = shown.chars[0] == 0 ? ' ' : shown.chars[0];
  if (shownGlyph != glyph || (shown.chars[0] != 0 && shown.chars[1] != 0)) return false;
  if (!ColourMatches(shown.bg, (cell.attribute >> 4) & 7, false, fullScreen) || shown.attrs.reverse) return false;
  if (glyph == ' ') return true;  // a blank shows only its background
  if (shown.attrs.bold || shown.attrs.underline || shown.attrs.italic) return false;
  return ColourMatches(shown.fg, cell.attribute & 0x0F, true, fullScreen) &&
         shown.attrs.blink == ((cell.attribute & kAttributeBlink) != 0);
}

// Writes every cell of `columns` at its absolute place with every attribute
// explicit.
std::string Paint(const Screen& screen, int firstRow, int rows, int columns, const GlyphTable* glyphs) {
  std::string bytes;
  for (int row = firstRow; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = screen.cells[row][column];
      const int foreground = cell.attribute & 0x0F;
      const int background = (cell.attribute >> 4) & 7;
      bytes += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H\x1b[0";
      if (screen.fullScreen || foreground != 7) {
        const int ansi = AnsiIndex(foreground);
        bytes += ";" + std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
      }
      if (screen.fullScreen || background != 0) bytes += ";" + std::to_string(40 + AnsiIndex(background));
      if (cell.attribute & kAttributeBlink) bytes += ";5";
      bytes += "m" + GlyphBytes(glyphs, cell.character);
    }
  }
  const int cursorRow = screen.cursorRow < rows ? screen.cursorRow : rows - 1;
  const int cursorColumn = screen.cursorColumn < columns ? screen.cursorColumn : columns - 1;
  return bytes + "\x1b[0m\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(cursorColumn + 1) + "H";
}

bool IsGlyph(uint32_t codePoint) {
  for (const uint16_t glyph : kCp437Glyphs) {
    if (glyph == codePoint) return true;
  }
  return false;
}

// Feeds the writer's bytes into the emulator one piece at a time, checking
// them on the way. They hold only CSI sequences of the kinds the writer uses
// (cursor moves, SGR, ECH, ED, EL, REP where the terminal has it), ESC 7 and
// ESC 8, CR, LF, BS and UTF-8 glyphs of code page 437; through a glyph table,
// the designations of G0 and the table's bytes instead of UTF-8, and ASCII
// as G0 at the end. On a terminal of `rows` rows no CUP addresses a row below
// them. REP comes only right after a glyph and never runs past the last
// column drawn nor stops just before the terminal's last; ESC 7 only with ASCII as G0 and where no wrap can be pending
// (a glyph written in the terminal's last column and no move since), ESC 8
// only after it in the same frame and with ASCII as G0 again, as terminals
// differ in whether they save the designation.
class CheckedFeed {
 public:
  CheckedFeed(VirtualTerminal* emulator, const TerminalProfile& profile)
      : emulator_(emulator), profile_(profile), glyphs_(profile.glyphs) {}

  void Feed(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const size_t end = TokenEnd(bytes, at);
      const std::string token = bytes.substr(at, end - at);
      Check(token);
      emulator_->Feed(token);
      at = end;
    }
    if (decGraphics_) FuzzFailure("a frame leaves DEC special graphics as G0");
  }

 private:
  size_t TokenEnd(const std::string& bytes, size_t at) const {
    const uint8_t byte = static_cast<uint8_t>(bytes[at]);
    if (byte == 0x1B) {
      if (at + 1 >= bytes.size()) FuzzFailure("an ESC at the end of the bytes");
      if (bytes[at + 1] == '7' || bytes[at + 1] == '8') return at + 2;
      if (glyphs_ != nullptr && bytes[at + 1] == '(') {
        if (at + 2 >= bytes.size() || (bytes[at + 2] != '0' && bytes[at + 2] != 'B')) {
          FuzzFailure("a G0 set the writer has no use for");
        }
        return at + 3;
      }
      if (bytes[at + 1] != '[') FuzzFailure("an ESC that begins no CSI sequence");
      size_t end = at + 2;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
      if (end >= bytes.size()) FuzzFailure("a CSI sequence cut short");
      return end + 1;
    }
    if (byte < 0x80 || glyphs_ != nullptr) return at + 1;
    const size_t length = byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3 : 0;
    if (length == 0 || at + length > bytes.size()) FuzzFailure("a byte that is no UTF-8 glyph");
    return at + length;
  }

  void Check(const std::string& token) {
    const uint8_t byte = static_cast<uint8_t>(token[0]);
    const VTermPos cursor = emulator_->Cursor();
    if (byte == 0x1B && token.size() == 2) {
      CheckSaveOrRestore(token[1] == '7');
    } else if (byte == 0x1B && token[1] == '(') {
      decGraphics_ = token[2] == '0';
      lastWasGlyph_ = false;
    } else if (byte == 0x1B) {
      CheckSequence(token);
    } else if (byte == '\r' || byte == '\n' || byte == '\b') {
      Moved();
    } else if (byte < 0x20 || byte == 0x7F) {
      FuzzFailure("a control byte reaches the terminal raw");
    } else if (glyphs_ != nullptr) {
      if (byte >= 0x80 && byte < 0xA0) FuzzFailure("a C1 byte reaches an 8-bit terminal");
      Glyph(cursor.col);
    } else {
      uint32_t codePoint = token.size() == 1 ? byte : byte & (0x7F >> token.size());
      for (size_t i = 1; i < token.size(); ++i) {
        const uint8_t next = static_cast<uint8_t>(token[i]);
        if ((next & 0xC0) != 0x80) FuzzFailure("a byte that is no UTF-8 glyph");
        codePoint = codePoint << 6 | (next & 0x3F);
      }
      if (!IsGlyph(codePoint)) FuzzFailure("a character that is no code page 437 glyph");
      Glyph(cursor.col);
    }
  }

  void CheckSequence(const std::string& token) {
    int first = 0;
    bool inFirst = true;
    bool given = false;
    for (size_t at = 2; at + 1 < token.size(); ++at) {
      if (token[at] == ';') inFirst = false;
      if (inFirst && token[at] != ';' && first < 1000) {
        first = first * 10 + (token[at] - '0');
        given = true;
      }
    }
    const char final = token.back();
    if (std::string("ABCDGHJKXmb").find(final) == std::string::npos) {
      FuzzFailure("a CSI sequence the writer has no use for");
    }
    if (final == 'H' && first > profile_.rows) FuzzFailure("a move to a row the terminal does not have");
    if (final == 'b') {
      if (!profile_.repeatsCharacters) FuzzFailure("REP on a terminal that may not have it");
      if (!lastWasGlyph_) FuzzFailure("REP not right after the glyph it repeats");
      const int count = given ? first : 1;
      if (lastGlyphColumn_ + count >= profile_.columns) FuzzFailure("REP runs past the last column drawn");
      lastGlyphColumn_ += count;
      if (lastGlyphColumn_ == emulator_->columns() - 2) {
        FuzzFailure("REP leaves the cursor in the last column, which libvterm takes as a wrap pending");
      }
      lastWasGlyph_ = false;
      glyphSinceMove_ = true;
      return;
    }
    lastWasGlyph_ = false;
    if (final != 'm' && final != 'J' && final != 'K' && final != 'X') Moved();
  }

  void CheckSaveOrRestore(bool save) {
    if (decGraphics_) FuzzFailure("the cursor saved or restored with DEC special graphics as G0");
    if (save) {
      if (glyphSinceMove_ && lastGlyphColumn_ == emulator_->columns() - 1) {
        FuzzFailure("the cursor saved where a wrap may be pending");
      }
      saved_ = true;
    } else {
      if (!saved_) FuzzFailure("a cursor restored that this frame did not save");
      Moved();
    }
    lastWasGlyph_ = false;
  }

  void Glyph(int column) {
    lastWasGlyph_ = true;
    glyphSinceMove_ = true;
    lastGlyphColumn_ = column;
  }

  void Moved() {
    lastWasGlyph_ = false;
    glyphSinceMove_ = false;
  }

  VirtualTerminal* emulator_;
  const TerminalProfile& profile_;
  const GlyphTable* glyphs_;
  bool decGraphics_ = false;
  bool saved_ = false;
  bool lastWasGlyph_ = false;    // the token just fed was a glyph
  bool glyphSinceMove_ = false;  // a glyph or REP since the last cursor move
  int lastGlyphColumn_ = 0;      // the column the last glyph or repeat went to
};

// Cells from a run: a start, a length in cells (row after row), a first
// character byte and attribute, and how much each goes up from one cell to
// the next.
void ApplyRun(FuzzInput* input, Screen* screen) {
  int cell = input->Below(kScreenRows) * kScreenColumns + input->Below(kScreenColumns);
  const int length = 1 + input->Byte() * (1 + input->Below(8));
  uint8_t character = input->Byte();
  TextAttribute attribute = input->Byte();
  const uint8_t steps = input->Byte();
  for (int i = 0; i < length && cell < kScreenRows * kScreenColumns; ++i, ++cell) {
    screen->cells[cell / kScreenColumns][cell % kScreenColumns] = {character, attribute};
    character = static_cast<uint8_t>(character + (steps & 0x0F));
    attribute = static_cast<TextAttribute>(attribute + (steps >> 4));
  }
}

bool PenColourMatches(const VTermColor& colour, uint8_t penColour, bool isForeground) {
  if (penColour == Pen::kDefaultColour) {
    return isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  }
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == AnsiIndex(penColour);
}

// A known Pen must be the emulator's pen exactly, with nothing else set.
void CheckPen(const VirtualTerminal& emulator, const Pen& pen, const std::string& bytes) {
  if (!pen.known) {
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
      size_t end = at + 2;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
      if (end < bytes.size() && bytes[end] == 'm') FuzzFailure("the writer set a pen and reports none");
    }
    return;
  }
  if (pen.foreground != Pen::kDefaultColour && pen.foreground > 15) FuzzFailure("a pen foreground out of range");
  if (pen.background != Pen::kDefaultColour && pen.background > 7) FuzzFailure("a pen background out of range");
  if (!PenColourMatches(emulator.PenForeground(), pen.foreground, true) ||
      !PenColourMatches(emulator.PenBackground(), pen.background, false) || emulator.PenBlink() != pen.blink ||
      emulator.PenAttribute(VTERM_ATTR_REVERSE) || emulator.PenAttribute(VTERM_ATTR_BOLD) ||
      emulator.PenAttribute(VTERM_ATTR_UNDERLINE) || emulator.PenAttribute(VTERM_ATTR_ITALIC)) {
    FuzzFailure("the pen the writer reports is not the terminal's");
  }
}

// What something else may leave: any colours, blink, bold, underline,
// reverse.
std::string ForeignRendition(uint8_t choice) {
  std::string sgr = "\x1b[" + std::to_string(30 + choice % 8) + ";" + std::to_string(40 + (choice >> 3) % 8);
  if (choice & 0x40) sgr += ";5;1;4";
  if (choice & 0x80) sgr += ";7";
  return sgr + "m";
}

// Every cell of the terminal something else than the screen.
std::string Garbage(int rows, int columns) {
  std::string bytes = "\x1b[45;93;5;7m";
  for (int row = 0; row < rows; ++row) bytes += "\x1b[" + std::to_string(row + 1) + "H" + std::string(columns, 'g');
  return bytes + "\x1b[m";
}

constexpr int kMaximumSteps = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  TerminalProfile profile;
  profile.backColourErase = !(flags & 16);
  static const int kColumnsDrawn[] = {kScreenColumns, 40, 59, 71};
  const int narrowing = flags >> 6;
  profile.columns = kColumnsDrawn[narrowing];
  profile.rows = flags & 32 ? (narrowing != 0 ? 10 : 24) : kScreenRows;
  const bool wideTerminal = flags & 8;
  const int rows = profile.rows < kScreenRows ? profile.rows : wideTerminal ? 30 : kScreenRows;
  const int columns = wideTerminal ? 100 : profile.columns;
  const uint8_t characterSet = input.Byte();
  static const GlyphTable latin1WithDec = Latin1Glyphs(true);
  static const GlyphTable latin1WithoutDec = Latin1Glyphs(false);
  const bool eightBit = (characterSet & 1) != 0;
  if (eightBit) profile.glyphs = (characterSet & 2) != 0 ? &latin1WithoutDec : &latin1WithDec;
  profile.repeatsCharacters = (characterSet & 4) != 0;
  const GlyphTable* glyphs = profile.glyphs;
  VirtualTerminal emulator(rows, columns, profile.backColourErase, !eightBit);

  Screen shown{};
  shown.fullScreen = flags & 1;
  shown.cursorRow = static_cast<uint8_t>(input.Below(kScreenRows));
  shown.cursorColumn = static_cast<uint8_t>(input.Below(kScreenColumns));
  const Cell fill = {input.Byte(), input.Byte()};
  for (auto& row : shown.cells) {
    for (Cell& cell : row) cell = fill;
  }
  if (shown.fullScreen) emulator.Feed("\x1b[?1049h");
  emulator.Feed(Paint(shown, 0, profile.rows, profile.columns, glyphs));
  Pen pen{};
  bool outsideClean = true;  // nothing outside the model's rows and columns

  for (int step = 0; step < kMaximumSteps && (step == 0 || !input.empty()); ++step) {
    const uint8_t operation = input.Byte();
    Screen wanted = shown;
    wanted.fullScreen = step == 0 ? (flags & 2) != 0 : shown.fullScreen != ((operation & 8) != 0);
    wanted.cursorRow = static_cast<uint8_t>(input.Below(kScreenRows));
    wanted.cursorColumn = static_cast<uint8_t>(input.Below(kScreenColumns));
    for (int run = 0; run <= (operation & 3); ++run) ApplyRun(&input, &wanted);
    const bool repaint = step == 0 ? (flags & 4) != 0 : (operation & 4) != 0;
    if (operation & 16) {  // as after a suspend or an enlarge request
      emulator.Feed(ForeignRendition(input.Byte()));
      pen = Pen{};
    }
    if (!shown.fullScreen && wanted.fullScreen) emulator.Feed("\x1b[?1049h");

    std::string bytes;
    if (repaint) {
      emulator.Feed(Garbage(rows, columns));
      const int cursorRow = shown.cursorRow < profile.rows ? shown.cursorRow : profile.rows - 1;
      emulator.Feed("\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(1 + input.Below(columns)) + "H" +
                    ForeignRendition(input.Byte()));
      pen = Pen{};
      WriteScreenRepaint(shown.cursorRow, wanted, profile, &pen, &bytes);
    } else {
      WriteScreenUpdate(shown, wanted, profile, &pen, &bytes);
    }
    CheckedFeed(&emulator, profile).Feed(bytes);

    const int cursorRow = wanted.cursorRow < profile.rows ? wanted.cursorRow : profile.rows - 1;
    const int cursorColumn = wanted.cursorColumn < profile.columns ? wanted.cursorColumn : profile.columns - 1;
    const int lastOwnedRow = wanted.fullScreen ? profile.rows - 1 : cursorRow;
    const bool rowsBelowKept = !repaint && shown.fullScreen == wanted.fullScreen;
    for (int row = 0; row < profile.rows; ++row) {
      for (int column = 0; column < profile.columns; ++column) {
        if (row <= lastOwnedRow) {
          if (!ShowsCell(emulator, row, column, wanted.cells[row][column], wanted.fullScreen, glyphs)) {
            FuzzFailure("the terminal does not show the wanted cell");
          }
        } else if (rowsBelowKept &&
                   !ShowsCell(emulator, row, column, shown.cells[row][column], shown.fullScreen, glyphs)) {
          FuzzFailure("an inline screen wrote a row below its cursor's");
        }
      }
    }
    if (repaint || shown.fullScreen != wanted.fullScreen) outsideClean = wanted.fullScreen;
    for (int row = 0; row < rows && outsideClean; ++row) {
      for (int column = 0; column < columns; ++column) {
        if (row < profile.rows && column < profile.columns) continue;
        const uint32_t character = emulator.CellAt(row, column).chars[0];
        if (character != 0 && character != ' ') FuzzFailure("a cell outside the screen was written or left dirty");
      }
    }
    const VTermPos cursor = emulator.Cursor();
    if (cursor.row != cursorRow || cursor.col != cursorColumn) {
      FuzzFailure("the cursor is not where the wanted screen has it");
    }
    CheckPen(emulator, pen, bytes);

    Pen again = pen;
    std::string none;
    WriteScreenUpdate(wanted, wanted, profile, &again, &none);
    if (!none.empty() || !(again.known == pen.known && again.foreground == pen.foreground &&
                           again.background == pen.background && again.blink == pen.blink)) {
      FuzzFailure("an update to the screen already shown writes bytes or changes the pen");
    }

    // Below an inline screen's cursor the terminal shows what it showed
    // before, or after a repaint or a change of mode what is painted there now.
    const Screen before = shown;
    shown = wanted;
    if (!shown.fullScreen && lastOwnedRow + 1 < profile.rows) {
      if (rowsBelowKept) {
        for (int row = lastOwnedRow + 1; row < kScreenRows; ++row) {
          for (int column = 0; column < kScreenColumns; ++column) shown.cells[row][column] = before.cells[row][column];
        }
      } else {
        emulator.Feed(Paint(shown, lastOwnedRow + 1, profile.rows, profile.columns, glyphs));
        pen = Pen{};
      }
    }
  }
  return 0;
}
