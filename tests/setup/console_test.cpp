/*
 * Drives the text console against a fake screen and keyboard. Writes change a model of cells,
 * cursor and current attribute, and the platform is handed that model when a key is awaited or the
 * bell rings, so the tests look both at the model and at the list of presented screens. Rows and
 * columns count from 0 here.
 */
#include <gtest/gtest.h>

#include "setup_test_support.h"

namespace {

using TextConsoleTest = ConsoleTest;

TEST_F(TextConsoleTest, StartsWithTheAttributeUnderTheCursorBlinkOff) {
  fake::ResetPlatform();
  // StartConsole takes its attribute from the cell under the cursor, so this screen must be in
  // place before the call. 0x9E carries the blink bit 0x80; without it 0x1E remains.
  fake::Platform().initialScreen.cells[3][5] = Cell{'x', 0x9E};
  fake::Platform().initialScreen.cursorRow = 3;
  fake::Platform().initialScreen.cursorColumn = 5;
  StartConsole(&console);
  EXPECT_EQ(console.attribute, 0x1E);
  EXPECT_EQ(screen().cells[3][5].character, 'x');
  EXPECT_FALSE(screen().fullScreen);
}

TEST_F(TextConsoleTest, ColoursSetTheirBitsOfTheAttribute) {
  struct Case {
    uint8_t foreground, background;
    TextAttribute attribute;
  };
  // clang-format off
  const Case cases[] = {
      {7, 0, 0x07},   {14, 0, 0x0E},  {131, 0, 0x83}, {16, 0, 0x80}, {31, 0, 0x8F},
      {15, 1, 0x1F},  {15, 7, 0x7F},  {15, 8, 0x0F},  {15, 9, 0x1F}, {255, 255, 0xFF},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The low four bits of the foreground are the colour, and 16, 31, 131 and 255 also set the
    // blink bit: 31 gives 0x8F. The background keeps three bits, so 8 becomes 0 and 9 becomes 1,
    // and neither reaches the blink bit. The case 15 on 1 comes after a blinking one and shows
    // that a plain foreground clears the bit again.
    SetForeground(&console, c.foreground);
    SetBackground(&console, c.background);
    EXPECT_EQ(console.attribute, c.attribute) << int(c.foreground) << "/" << int(c.background);
  }
}

TEST_F(TextConsoleTest, ClearBlanksEveryCellInTheCurrentAttribute) {
  WriteText(&console, "junk");
  SetForeground(&console, 14);
  SetBackground(&console, 1);
  ClearScreen(&console);
  for (const auto& row : screen().cells)
    for (const Cell& cell : row) ASSERT_EQ(cell, (Cell{' ', 0x1E}));
  EXPECT_EQ(screen().cursorRow, 0);
  EXPECT_EQ(screen().cursorColumn, 0);
  EXPECT_TRUE(screen().fullScreen);
}

TEST_F(TextConsoleTest, WritesInTheCurrentAttributeAndWrapsAfterColumn80) {
  ClearScreen(&console);
  SetForeground(&console, 5);
  // The 80th character itself moves the cursor to the next row; the wrap does not wait for an
  // 81st. The cursor is thus on row 1 before EndLine runs.
  for (int i = 0; i < 80; ++i) WriteChar(&console, 'a');
  EXPECT_EQ(screen().cursorRow, 1);
  EXPECT_EQ(screen().cursorColumn, 0);
  EXPECT_EQ(screen().cells[0][79], (Cell{'a', 5}));
  EndLine(&console);  // one empty row follows a full row
  EXPECT_EQ(screen().cursorRow, 2);
  EXPECT_EQ(TrimmedRow(1), "");
}

TEST_F(TextConsoleTest, ControlCodesMoveTheCursorAndEveryOtherCodeShowsItsGlyph) {
  ClearScreen(&console);
  WriteText(&console, "abc");
  WriteChar(&console, 8);
  WriteChar(&console, 'X');
  EXPECT_EQ(Row(0).substr(0, 3), "abX");  // backspace erases nothing, the next write overwrites
  WriteChar(&console, 13);
  EXPECT_EQ(screen().cursorColumn, 0);
  WriteChar(&console, 8);
  EXPECT_EQ(screen().cursorColumn, 0);  // not past column 1
  WriteChar(&console, 10);
  EXPECT_EQ(screen().cursorRow, 1);
  EXPECT_EQ(screen().cursorColumn, 0);
  // Codes 7, 8, 10 and 13 are absent because they act instead of drawing. Tab, form feed and
  // escape have no special meaning here and take one cell each.
  const uint8_t glyphs[] = {0, 3, 9, 12, 27, 127, 205, 255};
  WriteChars(&console, glyphs, sizeof glyphs);
  for (size_t i = 0; i < sizeof glyphs; ++i) EXPECT_EQ(screen().cells[1][i].character, glyphs[i]);
}

TEST_F(TextConsoleTest, BellPresentsTheScreenThenBeepsWithoutMovingTheCursor) {
  ClearScreen(&console);
  WriteText(&console, "ab");
  WriteChar(&console, 7);
  ASSERT_EQ(fake::Platform().beepsAfter.size(), 1u);
  // The entry is the number of screens presented when the beep sounded, so 1 proves that the text
  // before the bell was visible by then.
  EXPECT_EQ(fake::Platform().beepsAfter[0], 1u);
  EXPECT_EQ(fake::Platform().presented.back().cells[0][1].character, 'b');
  EXPECT_EQ(screen().cursorColumn, 2);
  EXPECT_EQ(screen().cells[0][2].character, ' ');
}

TEST_F(TextConsoleTest, LineFeedOnTheLastRowScrollsInTheCurrentAttribute) {
  ClearScreen(&console);
  WriteText(&console, "top");
  // 24 line ends take the cursor from row 0 to row 24 without scrolling; the next one, after the
  // text, is the first that scrolls.
  for (int i = 0; i < 24; ++i) EndLine(&console);
  WriteText(&console, "bottom");
  SetBackground(&console, 1);
  EndLine(&console);
  EXPECT_EQ(screen().cursorRow, 24);
  EXPECT_EQ(TrimmedRow(0), "");
  EXPECT_EQ(TrimmedRow(23), "bottom");
  // The row that scrolls in takes the attribute current at that moment, background 1 over
  // foreground 7, although the rest of the screen was cleared with another background.
  EXPECT_EQ(screen().cells[24][0].attribute, 0x17);
  // Writing into the last cell of the screen scrolls it too.
  for (int i = 0; i < 80; ++i) WriteChar(&console, 'z');
  EXPECT_EQ(TrimmedRow(23), std::string(80, 'z'));
  EXPECT_EQ(screen().cursorRow, 24);
}

TEST_F(TextConsoleTest, WritesNumbersInUnpaddedDecimal) {
  const uint32_t values[] = {0, 7, 10, 65535, 4294967295u};
  const char* const texts[] = {"0", "7", "10", "65535", "4294967295"};
  for (size_t i = 0; i < 5; ++i) {
    ClearScreen(&console);
    WriteUnsigned(&console, values[i]);
    EXPECT_EQ(TrimmedRow(0), texts[i]);
  }
}

TEST_F(TextConsoleTest, ReadKeySplitsKeysWithoutACharacterIntoZeroAndScanCode) {
  fake::PressKey('a');
  fake::PressExtendedKey(65);  // F7
  fake::PressKey(3);           // Ctrl-C
  uint8_t code = 0xFF;
  const uint8_t expected[] = {'a', 0, 65, 3};
  for (uint8_t e : expected) {
    // The dot changes the screen before each of the five reads, counting the failing one below.
    // Only four present it: the 65 is already waiting as the second half of F7 and is returned
    // without a wait.
    WriteChar(&console, '.');
    ASSERT_TRUE(ReadKey(&console, &code));
    EXPECT_EQ(code, e);
  }
  WriteChar(&console, '.');
  EXPECT_FALSE(ReadKey(&console, &code));
  EXPECT_TRUE(console.inputClosed);
  // The changed screen is shown before each wait for a key, not before the
  // scan code.
  EXPECT_EQ(fake::Platform().presented.size(), 4u);
}

// Keys that change nothing (a paste beyond the end of the line) hand the
// model over again only once it has changed.
TEST_F(TextConsoleTest, AnUnchangedScreenIsHandedOverOnce) {
  fake::TypeText("ab");
  Keystroke key = 0;
  ASSERT_TRUE(ReadKeystroke(&console, &key));
  ASSERT_TRUE(ReadKeystroke(&console, &key));
  EXPECT_EQ(fake::Platform().presented.size(), 1u);
  WriteChar(&console, 'x');
  // The read fails because no keys are left, but it still presents the changed screen before it
  // looks for one.
  EXPECT_FALSE(ReadKeystroke(&console, &key));
  ASSERT_EQ(fake::Platform().presented.size(), 2u);
  EXPECT_EQ(fake::Platform().presented.back().cells[0][0].character, 'x');
}

}  // namespace
