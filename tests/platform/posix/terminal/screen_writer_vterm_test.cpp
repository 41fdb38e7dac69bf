// The screen writer's bytes fed into a real terminal emulator (libvterm): the
// emulator must then show exactly the wanted cells, colours, blink and cursor.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/terminal/cp437.h"
#include "platform/posix/terminal/screen_writer.h"
#include "tests/platform/posix/terminal/screen_samples.h"
#include "tests/platform/posix/terminal/virtual_terminal.h"

namespace {

int AnsiIndex(int cgaColour) { return (cgaColour & 0x0A) | ((cgaColour & 1) << 2) | ((cgaColour & 4) >> 2); }

// Whether a colour the terminal holds is the one a CGA colour maps to; in
// inline mode foreground 7 and background 0 are the terminal's defaults.
bool ColourMatches(const VTermColor& colour, int cgaColour, bool isForeground, bool fullScreen) {
  const bool wantsDefault = !fullScreen && cgaColour == (isForeground ? 7 : 0);
  if (wantsDefault) return isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == AnsiIndex(cgaColour);
}

// The glyph the terminal should show for a byte of the model: its code page
// 437 glyph in UTF-8; else what an 8-bit libvterm makes of the table's byte
// in the G0 set the table gives it.
uint32_t ExpectedGlyph(const TerminalProfile& profile, uint8_t character) {
  if (profile.glyphs == nullptr) return Cp437ToUnicode(character);
  const TerminalGlyph& glyph = profile.glyphs->glyphs[character];
  const auto byte = static_cast<uint8_t>(glyph.bytes[0]);
  if (glyph.set == GlyphSet::kDecGraphics) return DecGraphic(glyph.bytes[0]);
  return byte & 0x7F;
}

const TerminalProfile kXterm{};
const TerminalProfile kNoBackColourErase{kScreenRows, false};
const TerminalProfile kTwentyFourRows{24, true};

// Compares the terminal with the model whose row 0 stands on terminal line
// `originRow`: every cell of the rows and columns the model writes, and the
// cursor.
void ExpectShows(const VirtualTerminal& terminal, const Screen& wanted, int originRow,
                 const TerminalProfile& profile = kXterm) {
  const int cursorRow = wanted.cursorRow < profile.rows ? wanted.cursorRow : profile.rows - 1;
  const int cursorColumn = wanted.cursorColumn < profile.columns ? wanted.cursorColumn : profile.columns - 1;
  const int lastRow = wanted.fullScreen ? profile.rows - 1 : cursorRow;
  int mismatches = 0;
  for (int row = 0; row <= lastRow && mismatches < 5; ++row) {
    for (int column = 0; column < profile.columns && mismatches < 5; ++column) {
      const Cell& cell = wanted.cells[row][column];
      const VTermScreenCell shown = terminal.CellAt(originRow + row, column);
      const uint32_t glyph = ExpectedGlyph(profile, cell.character);
      const uint32_t shownGlyph = shown.chars[0] == 0 ? ' ' : shown.chars[0];
      bool same = shownGlyph == glyph && ColourMatches(shown.bg, (cell.attribute >> 4) & 7, false, wanted.fullScreen);
      if (glyph != ' ') {
        same = same && ColourMatches(shown.fg, cell.attribute & 0x0F, true, wanted.fullScreen) &&
               shown.attrs.blink == ((cell.attribute & kAttributeBlink) != 0);
      }
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << "row " << row << " column " << column << ": wanted byte " << int{cell.character}
                      << " attribute " << int{cell.attribute} << ", terminal shows U+" << std::hex << shownGlyph
                      << std::dec << " fg " << int{shown.fg.indexed.idx} << " bg " << int{shown.bg.indexed.idx}
                      << " type " << int{shown.bg.type} << " blink " << static_cast<int>(shown.attrs.blink);
      }
    }
  }
  const VTermPos cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, originRow + cursorRow);
  EXPECT_EQ(cursor.col, cursorColumn);
}

bool PenColourMatches(const VTermColor& colour, uint8_t penColour, bool isForeground) {
  if (penColour == Pen::kDefaultColour) {
    return isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  }
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == AnsiIndex(penColour);
}

// The pen the writer reports is the terminal's.
void ExpectPen(const VirtualTerminal& terminal, const Pen& pen) {
  if (!pen.known) return;
  EXPECT_TRUE(PenColourMatches(terminal.PenForeground(), pen.foreground, true)) << int{pen.foreground};
  EXPECT_TRUE(PenColourMatches(terminal.PenBackground(), pen.background, false)) << int{pen.background};
  EXPECT_EQ(terminal.PenBlink(), pen.blink);
}

void ExpectOutsideIsBlank(const VirtualTerminal& terminal, int modelRows = kScreenRows,
                          int modelColumns = kScreenColumns) {
  for (int row = 0; row < terminal.rows(); ++row) {
    for (int column = 0; column < terminal.columns(); ++column) {
      if (row < modelRows && column < modelColumns) continue;
      const uint32_t character = terminal.CellAt(row, column).chars[0];
      ASSERT_TRUE(character == 0 || character == ' ') << "row " << row << " column " << column;
    }
  }
}

// Outside UTF-8: no byte 80 to 9F, which 8-bit terminals take for C1
// controls, and ASCII as G0 again at the end of the frame.
void ExpectEightBitFrame(const std::string& bytes) {
  for (const char byte : bytes) {
    ASSERT_FALSE(static_cast<uint8_t>(byte) >= 0x80 && static_cast<uint8_t>(byte) < 0xA0) << int{byte};
  }
  const size_t lastDesignation = bytes.rfind("\x1b(");
  if (lastDesignation != std::string::npos) {
    EXPECT_EQ(bytes.substr(lastDesignation, 3), "\x1b(B");
  }
}

// Presents one screen after another, each as an update from the one before
// with the pen the writer left, and checks the terminal after each.
struct Presenter {
  VirtualTerminal* terminal;
  TerminalProfile profile;
  Screen shown;
  Pen pen;

  void Present(const Screen& wanted) {
    std::string bytes;
    WriteScreenUpdate(shown, wanted, profile, &pen, &bytes);
    if (profile.glyphs != nullptr) ExpectEightBitFrame(bytes);
    terminal->Feed(bytes);
    shown = wanted;
    ExpectShows(*terminal, wanted, 0, profile);
    ExpectPen(*terminal, pen);
  }
};

void CheckFullScreenSequence(VirtualTerminal* terminal, const TerminalProfile& profile) {
  terminal->Feed("\x1b[?1049h");  // as the terminal layer does on the first full-screen model
  Presenter presenter = {terminal, profile, BlankScreen(0x07, false), Pen{}};
  {
    SCOPED_TRACE("menu");
    presenter.Present(MenuLikeScreen());
  }
  {
    SCOPED_TRACE("one cell");
    Screen oneCell = presenter.shown;
    oneCell.cells[21][16] = {'9', 0x09};
    oneCell.cursorColumn = 17;
    presenter.Present(oneCell);
  }
  {
    SCOPED_TRACE("every byte");
    presenter.Present(EveryByteScreen(true));
  }
  {
    SCOPED_TRACE("back to the menu, after something else set another pen");
    terminal->Feed("\x1b[0;45;93;5m");
    presenter.pen = Pen{};
    presenter.Present(MenuLikeScreen());
  }
  {
    SCOPED_TRACE("every cell written, the last one included");
    Screen full = BlankScreen(0x1E, true);
    for (auto& row : full.cells) {
      for (Cell& cell : row) cell.character = '#';
    }
    full.cells[0][0].character = 'T';
    full.cells[24][79].character = 'E';
    full.cursorRow = 24;
    full.cursorColumn = 79;
    presenter.Present(full);
  }
  Random random{12345};
  for (int step = 0; step < 300 && !testing::Test::HasFailure(); ++step) {
    SCOPED_TRACE("random step " + std::to_string(step));
    Screen next = presenter.shown;
    ChangeAtRandom(&random, &next);
    presenter.Present(next);
  }
}

TEST(ScreenWriterInTerminal, FullScreenOnATerminalOfExactlyEightyByTwentyFive) {
  VirtualTerminal terminal(25, 80);
  CheckFullScreenSequence(&terminal, kXterm);
}

TEST(ScreenWriterInTerminal, FullScreenAtTheTopLeftOfALargerTerminal) {
  VirtualTerminal terminal(30, 100);
  CheckFullScreenSequence(&terminal, kXterm);
  ExpectOutsideIsBlank(terminal);
}

TEST(ScreenWriterInTerminal, FullScreenOnATerminalWithoutBackColourErase) {
  VirtualTerminal terminal(25, 80, false);
  CheckFullScreenSequence(&terminal, kNoBackColourErase);
}

// An 8-bit terminal in ISO-8859-1 or C, with and without DEC special
// graphics: every cell shows the table's glyph through the right G0 set.
TEST(ScreenWriterInTerminal, FullScreenInEightBitLocales) {
  const struct {
    const char* codeset;
    bool decGraphics;
  } locales[] = {{"ISO-8859-1", true}, {"ISO-8859-1", false}, {"ANSI_X3.4-1968", true}, {"KOI8-R", true}};
  for (const auto& locale : locales) {
    SCOPED_TRACE(std::string(locale.codeset) + (locale.decGraphics ? " with DEC graphics" : " without"));
    GlyphTable glyphs;
    BuildGlyphTable(locale.codeset, locale.decGraphics, &glyphs);
    // libvterm takes a byte FF for DEL, its 7-bit twin, and drops it: the
    // table's byte-exact cases cover the glyph (Latin-1's FF) that has it.
    for (TerminalGlyph& glyph : glyphs.glyphs) {
      if (static_cast<uint8_t>(glyph.bytes[0]) == 0xFF) glyph = {{'y'}, 1, GlyphSet::kAscii};
    }
    TerminalProfile profile;
    profile.glyphs = &glyphs;
    VirtualTerminal terminal(25, 80, true, false);
    CheckFullScreenSequence(&terminal, profile);
  }
}

TEST(ScreenWriterInTerminal, FullScreenOnATerminalOfTwentyFourRows) {
  VirtualTerminal terminal(24, 80);
  CheckFullScreenSequence(&terminal, kTwentyFourRows);
}

TEST(ScreenWriterInTerminal, TwentyFourRowsLeaveTheTwentyFifthAlone) {
  // A taller emulator shows whether anything reached the row that a real
  // terminal of 24 rows does not have.
  VirtualTerminal terminal(25, 80);
  terminal.Feed("\x1b[?1049h");
  Presenter presenter = {&terminal, kTwentyFourRows, BlankScreen(0x07, false), Pen{}};
  Random random{777};
  for (int step = 0; step < 100 && !testing::Test::HasFailure(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Screen next = step == 0 ? MenuLikeScreen() : presenter.shown;
    if (step > 0) ChangeAtRandom(&random, &next);
    presenter.Present(next);
    ExpectOutsideIsBlank(terminal, 24);
  }
}

// With REP, which libvterm implements: on a terminal of the model's size,
// on narrow ones (where the runs end at the terminal's last column) and
// through an 8-bit table with DEC special graphics.
TEST(ScreenWriterInTerminal, FullScreenWithRep) {
  GlyphTable latin1;
  BuildGlyphTable("ISO-8859-1", true, &latin1);
  for (TerminalGlyph& glyph : latin1.glyphs) {
    if (static_cast<uint8_t>(glyph.bytes[0]) == 0xFF) glyph = {{'y'}, 1, GlyphSet::kAscii};
  }
  const struct {
    int rows, columns;
    const GlyphTable* glyphs;
  } cases[] = {{25, 80, nullptr}, {10, 40, nullptr}, {23, 79, nullptr}, {25, 80, &latin1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + (c.glyphs ? " in Latin-1" : ""));
    TerminalProfile profile{c.rows, true, c.columns, c.glyphs, true};
    VirtualTerminal terminal(c.rows, c.columns, true, c.glyphs == nullptr);
    CheckFullScreenSequence(&terminal, profile);
  }
}

// A frame that ends by filling the last row to the last column and puts the
// cursor back there with DECRC: libvterm keeps the wrap that the last glyph
// left pending, so the next glyph written in that place would scroll the
// screen, unless the frame cleared it before the restore.
TEST(ScreenWriterInTerminal, ACursorRestoredInTheLastColumnLeavesNoWrapPending) {
  TerminalProfile profile{10, true, 40, nullptr, true};
  VirtualTerminal terminal(10, 40, true, true);
  terminal.Feed("\x1b[?1049h");
  Screen blank = BlankScreen(0x07, true);
  blank.cursorRow = 9;
  blank.cursorColumn = 39;
  Pen pen{};
  std::string bytes;
  WriteScreenRepaint(0, blank, profile, &pen, &bytes);
  terminal.Feed(bytes);
  Presenter presenter = {&terminal, profile, blank, pen};
  Screen filled = blank;
  for (int column = 0; column < 40; ++column) filled.cells[0][column] = {'#', 0x1E};
  for (int row = 2; row < 10; ++row) {
    for (int column = 0; column < 40; ++column) filled.cells[row][column] = {'d', 0x00};
  }
  {
    SCOPED_TRACE("rows filled to the last column, the cursor put back in it");
    presenter.Present(filled);
  }
  {
    SCOPED_TRACE("the cell under the cursor written in place");
    Screen next = filled;
    next.cells[9][39] = {0xB1, 0xC7};
    next.cursorRow = 0;
    next.cursorColumn = 1;
    presenter.Present(next);
  }
}

// A terminal smaller than the model, of exactly the rows and columns drawn:
// writing its last column must neither wrap nor scroll it, nor leave the
// cursor where the writer does not expect it.
TEST(ScreenWriterInTerminal, FullScreenOnNarrowTerminals) {
  const struct {
    int rows, columns;
    bool backColourErase;
  } cases[] = {{10, 40, true}, {10, 40, false}, {20, 71, true}, {23, 79, true}, {25, 41, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                 (c.backColourErase ? "" : " without back-colour erase"));
    VirtualTerminal terminal(c.rows, c.columns, c.backColourErase);
    CheckFullScreenSequence(&terminal, {c.rows, c.backColourErase, c.columns});
  }
}

TEST(ScreenWriterInTerminal, NarrowViewLeavesTheColumnsBeyondAlone) {
  // A larger emulator shows whether anything reached a cell that a real
  // terminal of 40x10 does not have.
  VirtualTerminal terminal(25, 80);
  terminal.Feed("\x1b[?1049h");
  Presenter presenter = {&terminal, {10, true, 40}, BlankScreen(0x07, false), Pen{}};
  Random random{4040};
  for (int step = 0; step < 100 && !testing::Test::HasFailure(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Screen next = step == 0 ? MenuLikeScreen() : presenter.shown;
    if (step > 0) ChangeAtRandom(&random, &next);
    presenter.Present(next);
    ExpectOutsideIsBlank(terminal, 10, 40);
  }
}

TEST(ScreenWriterInTerminal, RepaintDrawsEverythingOverAnyContent) {
  for (const TerminalProfile& profile : {kXterm, kNoBackColourErase}) {
    VirtualTerminal terminal(30, 100, profile.backColourErase);
    terminal.Feed("\x1b[?1049h\x1b[41m");
    for (int line = 0; line < 30; ++line) terminal.Feed(std::string(100, 'g'));
    terminal.Feed("\x1b[7;13H\x1b[0;45;93;5m");
    const Screen screens[] = {MenuLikeScreen(), EveryByteScreen(true), BlankScreen(0x07, true)};
    for (const Screen& wanted : screens) {
      Pen pen{};
      std::string bytes;
      WriteScreenRepaint(0, wanted, profile, &pen, &bytes);
      terminal.Feed(bytes);
      ExpectShows(terminal, wanted, 0, profile);
      ExpectPen(terminal, pen);
    }
    ExpectOutsideIsBlank(terminal);
  }
}

TEST(ScreenWriterInTerminal, InlineRowsContinueTheUsersScreenAndScrollIt) {
  VirtualTerminal terminal(10, 80);
  terminal.Feed("one\r\ntwo\r\nthree\r\n");  // the shell's lines; setup starts on line 3
  Pen pen{};
  Screen shown = BlankScreen(0x07, false);
  Screen wanted = shown;
  PutText(&wanted, 0, 0, "Reading the configuration...", 0x07);
  PutText(&wanted, 1, 0, "\x07\x1b[2J\r\n", 0x0C);
  wanted.cursorRow = 2;
  std::string bytes;
  WriteScreenUpdate(shown, wanted, kXterm, &pen, &bytes);
  terminal.Feed(bytes);
  ExpectShows(terminal, wanted, 3);
  EXPECT_EQ(terminal.Line(2).substr(0, 5), "three");

  shown = wanted;
  for (int row = 2; row < 9; ++row) PutText(&wanted, row, 0, "line " + std::to_string(row), 0x1F);
  wanted.cursorRow = 8;
  wanted.cursorColumn = 6;
  bytes.clear();
  WriteScreenUpdate(shown, wanted, kXterm, &pen, &bytes);
  terminal.Feed(bytes);
  // Row 8 of the model would be line 11 of a ten-line terminal: it scrolled by two.
  ExpectShows(terminal, wanted, 1);
  EXPECT_EQ(terminal.Line(0).substr(0, 5), "three");

  SCOPED_TRACE("repaint from the cursor's row");
  terminal.Feed("\x1b[1;1Hgarbage\x1b[10;7H");
  bytes.clear();
  WriteScreenRepaint(wanted.cursorRow, wanted, kXterm, &pen, &bytes);
  terminal.Feed(bytes);
  ExpectShows(terminal, wanted, 1);
}

TEST(ScreenWriterInTerminal, InlineThenFullScreenThenBackToTheUsersScreen) {
  VirtualTerminal terminal(30, 90);
  terminal.Feed("$ setup\r\n");
  Pen pen{};
  Screen inlineScreen = BlankScreen(0x07, false);
  PutText(&inlineScreen, 0, 0, "Starting", 0x07);
  inlineScreen.cursorRow = 1;
  std::string bytes;
  WriteScreenUpdate(BlankScreen(0x07, false), inlineScreen, kXterm, &pen, &bytes);
  terminal.Feed(bytes);
  ExpectShows(terminal, inlineScreen, 1);

  bytes = "\x1b[?1049h";
  WriteScreenUpdate(inlineScreen, MenuLikeScreen(), kXterm, &pen, &bytes);
  terminal.Feed(bytes);
  ExpectShows(terminal, MenuLikeScreen(), 0);

  terminal.Feed("\x1b[m\x1b[?1049l");
  EXPECT_EQ(terminal.Line(0).substr(0, 7), "$ setup");
  EXPECT_EQ(terminal.Line(1).substr(0, 8), "Starting");
}

TEST(ScreenWriterInTerminal, InlineLinesStartInTheFirstColumnWhereverTheShellLeftTheCursor) {
  // Output processing is off: a line feed alone would keep the column.
  for (const TerminalProfile& profile : {kXterm, kNoBackColourErase}) {
    VirtualTerminal terminal(10, 80, profile.backColourErase);
    terminal.Feed("$ setup\r\n\x1b[9G");  // something left the cursor in column 9
    Screen wanted = BlankScreen(0x07, false);
    PutText(&wanted, 1, 0, "Invalid configuration file version.", 0x07);
    PutText(&wanted, 2, 0, "Run update or recreate configuration file!", 0x0C);
    wanted.cursorRow = 3;
    Pen pen{};
    std::string bytes;
    WriteScreenUpdate(BlankScreen(0x07, false), wanted, profile, &pen, &bytes);
    terminal.Feed(bytes);
    EXPECT_EQ(terminal.Line(2).substr(0, 36), "Invalid configuration file version. ");
    EXPECT_EQ(terminal.Line(3).substr(0, 43), "Run update or recreate configuration file! ");
    EXPECT_EQ(terminal.Cursor().row, 4);
    EXPECT_EQ(terminal.Cursor().col, 0);
    ExpectPen(terminal, pen);
  }
}

}  // namespace
