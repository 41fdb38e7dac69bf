#include <gtest/gtest.h>

#include "setup/console/line_editor.h"
#include "setup_test_support.h"

namespace {

class LineEditorTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ClearScreen(&console);
  }
  // Edits one line from the keys, then reads it as a text of capacity 126.
  std::string EditedLine(const std::string& keys) {
    fake::TypeText(keys);
    Text text{};
    EXPECT_TRUE(ReadLineText(&console, &text, kLineCapacity));
    DiscardRestOfLine(&console);
    return StringOf(text);
  }
};

TEST_F(LineEditorTest, EditingKeys) {
  struct Case {
    const char* what;
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"plain text", "c:\\mods\r", "c:\\mods"},
      {"empty line", "\r", ""},
      {"backspace", "abc\bd\r", "abd"},
      {"ctrl-s erases too", "abc\x13\x13x\r", "ax"},
      {"backspace on an empty line", "\b\x13z\r", "z"},
      {"escape erases all",
       "abc\x1b"
       "de\r",
       "de"},
      {"ctrl-a erases all",
       "abc\x01"
       "de\r",
       "de"},
      {"control codes are ignored",
       "a\x02\x07\x09\x0a\x0c\x1a\x7f"
       "b\r",
       "a\x7f"
       "b"},
      {"high bytes are typed", "\x80\xe1\xff\r", "\x80\xe1\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditedLine(c.keys), c.line) << c.what;
}

TEST_F(LineEditorTest, EchoesAtTheCursorAndErasesOnScreen) {
  WriteText(&console, "Prompt: ");
  EditedLine("abc\b\r");
  EXPECT_EQ(TrimmedRow(0), "Prompt: ab");
  EXPECT_EQ(screen().cursorRow, 1);  // Enter echoes a line end
  EXPECT_EQ(screen().cursorColumn, 0);
}

TEST_F(LineEditorTest, KeysWithoutACharacterAreIgnoredWhole) {
  fake::TypeText("a");
  fake::PressExtendedKey(65);  // F7: scan code 'A' must not be typed
  fake::PressExtendedKey(75);  // cursor left
  fake::TypeText("b\r");
  Text text{};
  ASSERT_TRUE(ReadLineText(&console, &text, kLineCapacity));
  EXPECT_EQ(StringOf(text), "ab");
}

TEST_F(LineEditorTest, HoldsAtMost126Characters) {
  EXPECT_EQ(EditedLine(std::string(130, 'x') + "\r"), std::string(126, 'x'));
  EXPECT_EQ(EditedLine(std::string(126, 'y') + "\bz\r"), std::string(125, 'y') + "z");
}

TEST_F(LineEditorTest, CtrlDAndCtrlFRetypeTheOlderLine) {
  EditedLine("C:\\DMP\r");
  EXPECT_EQ(EditedLine("D\x06\r"), "D:\\DMP");
  EXPECT_EQ(EditedLine("\x04\x04\r"), "D:");
  EXPECT_EQ(EditedLine("X:\\DMP\\OLD\r"), "X:\\DMP\\OLD");
  // Ctrl-F stops at the end of the older line: nothing of lines before it.
  EXPECT_EQ(EditedLine("\x06\r"), "X:\\DMP\\OLD");
  EXPECT_EQ(EditedLine("ab\r"), "ab");
  EXPECT_EQ(EditedLine("\x06\x06\x04\r"), "ab");
  // Erased characters stay buffered and come back.
  EXPECT_EQ(EditedLine("wxyz\b\b\b\x06\r"), "wxyzMP\\OLD");  // older bytes beyond the line end too
}

TEST_F(LineEditorTest, CtrlFOnAFreshBufferTypesNothing) { EXPECT_EQ(EditedLine("\x06\x04\r"), ""); }

TEST_F(LineEditorTest, ReadLineTakesAtMostTheCapacityAndDiscardSkipsTheRest) {
  fake::TypeText(std::string(30, 'q') + "\r" + "next\r");
  Text text{};
  ASSERT_TRUE(ReadLineText(&console, &text, 25));
  EXPECT_EQ(StringOf(text), std::string(25, 'q'));
  DiscardRestOfLine(&console);
  ASSERT_TRUE(ReadLineText(&console, &text, 25));
  EXPECT_EQ(StringOf(text), "next");
}

TEST_F(LineEditorTest, ReadNumberSkipsBlanksAndEmptyLinesAndStopsAtABlank) {
  fake::TypeText("\r   \r  22000 rest of line\r$10\r");
  int32_t value = 0;
  ASSERT_TRUE(ReadNumber(&console, &value));
  EXPECT_EQ(value, 22000);
  DiscardRestOfLine(&console);
  ASSERT_TRUE(ReadNumber(&console, &value));
  EXPECT_EQ(value, 16);
  // Three lines were edited for the first number: the empty one, the blank one
  // and the one holding it.
  EXPECT_EQ(screen().cursorRow, 4);
}

TEST_F(LineEditorTest, ReadNumberCountsOnlyTheFirst32Characters) {
  fake::TypeText(std::string(31, '0') + "12\r");
  int32_t value = -5;
  ASSERT_TRUE(ReadNumber(&console, &value));
  EXPECT_EQ(value, 1);
}

TEST_F(LineEditorTest, ReadsFailOnceTheInputCloses) {
  fake::TypeText("12");
  int32_t value = 0;
  EXPECT_FALSE(ReadNumber(&console, &value));
  Text text{};
  EXPECT_FALSE(ReadLineText(&console, &text, 25));
}

}  // namespace
