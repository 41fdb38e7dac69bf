// The screen writer as a pure function from two screens to terminal bytes.
#include "platform/posix/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/screen_samples.h"

namespace {

std::string Update(const Screen& shown, const Screen& wanted) {
  std::string out;
  WriteScreenUpdate(shown, wanted, &out);
  return out;
}

Screen WithCursor(Screen screen, int row, int column) {
  screen.cursorRow = static_cast<uint8_t>(row);
  screen.cursorColumn = static_cast<uint8_t>(column);
  return screen;
}

Screen WithText(Screen screen, int row, int column, const std::string& text, TextAttribute attribute) {
  PutText(&screen, row, column, text, attribute);
  return screen;
}

const Screen kFullBlank = BlankScreen(0x07, true);
const Screen kInlineBlank = BlankScreen(0x07, false);

TEST(ScreenWriter, WritesNothingWhenNothingChanged) {
  EXPECT_EQ(Update(MenuLikeScreen(), MenuLikeScreen()), "");
  EXPECT_EQ(Update(EveryByteScreen(false), EveryByteScreen(false)), "");
}

TEST(ScreenWriter, ExactBytesOfSmallChanges) {
  const struct {
    const char* what;
    Screen shown;
    Screen wanted;
    std::string bytes;
  } cases[] = {
      {"one character, cursor behind it", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "A", 0x07), 0, 1),
       "\x1b[37;40mA\x1b[m"},
      {"blinking cyan", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "K", 0x83), 0, 1),
       "\x1b[36;40;5mK\x1b[m"},
      {"ESC drawn as its glyph", kFullBlank, WithCursor(WithText(kFullBlank, 0, 0, "\x1b", 0x07), 0, 1),
       "\x1b[37;40m\xe2\x86\x90\x1b[m"},
      {"cursor to an absolute place", kFullBlank, WithCursor(kFullBlank, 10, 20), "\x1b[11;21H"},
      {"cursor home", WithCursor(kFullBlank, 5, 5), kFullBlank, "\x1b[H"},
      {"cursor two to the left", WithCursor(kFullBlank, 3, 5), WithCursor(kFullBlank, 3, 3), "\b\b"},
      {"cursor to the start of the line", WithCursor(kFullBlank, 3, 50), WithCursor(kFullBlank, 3, 0), "\r"},
      {"only the foreground of a blank", kFullBlank, BlankScreen(0x0E, true), ""},
      {"inline: down by line feeds", kInlineBlank, WithCursor(kInlineBlank, 2, 0), "\n\n"},
      {"inline: up relatively", WithCursor(kInlineBlank, 3, 5), WithCursor(kInlineBlank, 1, 5), "\x1b[2A"},
      {"inline: plain text in default colours", kInlineBlank,
       WithCursor(WithText(kInlineBlank, 1, 0, "Hi", 0x07), 1, 2), "\nHi"},
      {"inline: a colour on the default background", kInlineBlank,
       WithCursor(WithText(kInlineBlank, 0, 0, "R", 0x0C), 0, 1), "\x1b[91mR\x1b[m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Update(c.shown, c.wanted), c.bytes);
  }
}

TEST(ScreenWriter, CgaColoursBecomeAnsiColoursWithRedAndBlueSwapped) {
  // clang-format off
  const int foregroundParameters[16] = {
      30,  // black
      34,  // blue
      32,  // green
      36,  // cyan
      31,  // red
      35,  // magenta
      33,  // brown
      37,  // light grey
      90,  // dark grey
      94,  // light blue
      92,  // light green
      96,  // light cyan
      91,  // light red
      95,  // light magenta
      93,  // yellow
      97,  // white
  };
  const int backgroundParameters[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  // clang-format on
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    const Screen wanted = WithCursor(WithText(kFullBlank, 0, 0, "X", static_cast<TextAttribute>(colour)), 0, 1);
    EXPECT_EQ(Update(kFullBlank, wanted), "\x1b[" + std::to_string(foregroundParameters[colour]) + ";40mX\x1b[m");
  }
  for (int colour = 0; colour < 8; ++colour) {
    SCOPED_TRACE(colour);
    const Screen wanted =
        WithCursor(WithText(kFullBlank, 0, 0, "X", static_cast<TextAttribute>(colour << 4 | 7)), 0, 1);
    EXPECT_EQ(Update(kFullBlank, wanted), "\x1b[37;" + std::to_string(backgroundParameters[colour]) + "mX\x1b[m");
  }
}

TEST(ScreenWriter, NoByteOfTheScreenReachesTheTerminalAsAControlCode) {
  const Screen screens[] = {EveryByteScreen(true), EveryByteScreen(false)};
  for (const Screen& wanted : screens) {
    std::string out;
    WriteScreenRepaint(0, wanted, &out);
    WriteScreenUpdate(wanted.fullScreen ? kFullBlank : kInlineBlank, wanted, &out);
    for (char byte : out) {
      const uint8_t unit = static_cast<uint8_t>(byte);
      const bool control = unit < 0x20 || unit == 0x7F;
      EXPECT_TRUE(!control || unit == 0x1B || unit == '\r' || unit == '\n' || unit == '\b') << int{unit};
    }
  }
}

TEST(ScreenWriter, InlineModelWritesNoRowBelowTheCursor) {
  const Screen wanted = WithCursor(WithText(WithText(kInlineBlank, 0, 0, "kept", 0x07), 5, 0, "ZZZ", 0x07), 2, 0);
  const std::string out = Update(kInlineBlank, wanted);
  EXPECT_NE(out.find("kept"), std::string::npos);
  EXPECT_EQ(out.find('Z'), std::string::npos);
}

TEST(ScreenWriter, SmallChangesCostFewBytes) {
  Screen changedValue = MenuLikeScreen();
  PutText(&changedValue, 7, 18, "DMP Player  ", 0x05);
  Screen oneCell = MenuLikeScreen();
  oneCell.cells[21][16] = {'1', 0x09};
  oneCell.cursorColumn = 17;
  Screen erasedPrompt = MenuLikeScreen();
  PutText(&erasedPrompt, 23, 0, "Enter your DMP directory: ", 0x0A);

  EXPECT_LE(Update(MenuLikeScreen(), oneCell).size(), 12u);
  EXPECT_LE(Update(MenuLikeScreen(), changedValue).size(), 40u);
  EXPECT_LE(Update(erasedPrompt, MenuLikeScreen()).size(), 24u);
  EXPECT_LE(Update(kInlineBlank, MenuLikeScreen()).size(), 1200u);
}

}  // namespace
