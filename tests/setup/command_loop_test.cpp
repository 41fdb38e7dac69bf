#include <gtest/gtest.h>

#include "setup/command_loop.h"
#include "setup/config_file.h"
#include "setup_test_support.h"

namespace {

class CommandLoopTest : public ConsoleTest {
 protected:
  // Runs the loop on the record with the keys; the input closes after them
  // unless they leave through the save prompt.
  int Run(const std::string& keys) {
    fake::TypeText(keys);
    console.inputClosed = false;
    return RunCommandLoop(&console, &record);
  }
  bool Saved() { return fake::Platform().files.count(kConfigFileName) > 0; }
  ConfigRecord record = DefaultRecord();
};

TEST_F(CommandLoopTest, EditsEveryFieldThroughItsCommand) {
  struct Case {
    const char* keys;
    size_t offset;
    int width;  // 1, 2, or 0 for a directory
    uint32_t value;
    const char* text;
  };
  const Case cases[] = {
      {"1", kPlayerOffset, 1, 1, ""},
      {"111", kPlayerOffset, 1, 0, ""},
      {"2d:\\dmp\\\r", kDmpDirectoryOffset, 0, 0, "D:\\DMP"},
      {"3e:\\pmp\r", kPmpDirectoryOffset, 0, 0, "E:\\PMP"},
      {"4w:\\\r", kWowiiDirectoryOffset, 0, 0, "W:"},
      {"5c:\\mods\\\r", kModFileDirectoryOffset, 0, 0, "C:\\MODS"},
      {"644100\r", kExternalSampleRateOffset, 2, 44100, ""},
      {"7-1\r", kInternalSampleRateOffset, 2, 65535, ""},
      {"865536\r", kDmaBufferSizeOffset, 2, 0, ""},
      {"9", kSoundBoardOffset, 1, 1, ""},
      {"a7\r", kIrqNumberOffset, 1, 7, ""},
      {"A300\r", kIrqNumberOffset, 1, 44, ""},
      {"b$3\r", kDmaChannelOffset, 1, 3, ""},
      {"c", kSurroundSoundOffset, 1, 1, ""},
      {"cc", kSurroundSoundOffset, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    record = DefaultRecord();
    const ConfigRecord before = record;
    EXPECT_EQ(Run(c.keys), kExitInputClosed);
    size_t width = static_cast<size_t>(c.width);
    if (c.width == 0) {
      EXPECT_EQ(DirectoryText(record, c.offset), c.text);
      width = 26;
    } else if (c.width == 1) {
      EXPECT_EQ(ReadByteField(record, c.offset), c.value);
    } else {
      EXPECT_EQ(ReadWordField(record, c.offset), c.value);
    }
    ExpectUnchangedOutside(before, record, c.offset, width);
    EXPECT_FALSE(Saved());
  }
}

TEST_F(CommandLoopTest, DirectoryEntryNormalisesWhatWasTyped) {
  struct Case {
    std::string typed, stored;
  };
  const Case cases[] = {
      {"c:\\mods\\", "C:\\MODS"},
      {"\\", ""},
      {"", ""},
      {"a:\\\\", "A:\\"},
      {std::string(30, 'x'), std::string(25, 'X')},
      {std::string(24, 'y') + "\\zzzz", std::string(24, 'Y')},
      {"\x81\xe1-dir", "\x81\xe1-DIR"},
  };
  for (const Case& c : cases) {
    SetUp();
    Run("2" + c.typed + "\r");
    EXPECT_EQ(DirectoryText(record, kDmpDirectoryOffset), c.stored) << c.typed;
  }
}

TEST_F(CommandLoopTest, NumberEntryNarrowsWithoutARangeCheck) {
  struct Case {
    std::string typed;
    uint16_t word;
    uint8_t byte;
  };
  // clang-format off
  const Case cases[] = {
      {"22000", 22000, 0xF0},  {"$10", 16, 16},       {"-1", 65535, 255},  {"300", 300, 44},
      {"65536", 0, 0},         {"65537", 1, 1},       {"22k", 0, 0},       {"", 0, 0},
      {"  22000   more text", 22000, 0xF0},            {"\r\r15909", 15909, 0x25},
      {"2147483648", 0, 0},    {"$FFFFFFFF", 65535, 255},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    record = DefaultRecord();
    Run("6" + c.typed + "\r" + "a" + c.typed + "\r");
    if (c.typed.empty()) {
      // An empty line keeps the reader waiting: the "a" and the rest are
      // taken as the number's further lines.
      continue;
    }
    EXPECT_EQ(ReadWordField(record, kExternalSampleRateOffset), c.word) << c.typed;
    EXPECT_EQ(ReadByteField(record, kIrqNumberOffset), c.byte) << c.typed;
  }
}

TEST_F(CommandLoopTest, RestOfANumberLineIsDiscarded) {
  Run("622000 c\rc");
  EXPECT_EQ(ReadWordField(record, kExternalSampleRateOffset), 22000);
  EXPECT_EQ(ReadByteField(record, kSurroundSoundOffset), 1);  // only the second "c" ran
}

TEST_F(CommandLoopTest, CyclesCarryOutOfRangeValuesAroundThroughZero) {
  WriteByteField(&record, kPlayerOffset, 7);
  Run(std::string(249, '1'));
  EXPECT_EQ(ReadByteField(record, kPlayerOffset), 0);  // 7 + 248 = 255, then 0
  Run("111");
  EXPECT_EQ(ReadByteField(record, kPlayerOffset), 0);  // 1, 2, 0
  WriteByteField(&record, kSoundBoardOffset, 9);
  Run(std::string(247, '9'));
  EXPECT_EQ(ReadByteField(record, kSoundBoardOffset), 0);
  WriteByteField(&record, kSurroundSoundOffset, 2);
  Run("c");
  EXPECT_EQ(ReadByteField(record, kSurroundSoundOffset), 0);
  Run("c");
  EXPECT_EQ(ReadByteField(record, kSurroundSoundOffset), 1);
}

TEST_F(CommandLoopTest, ScanCodesOfKeysWithoutACharacterActAsCommands) {
  struct Case {
    uint8_t scanCode;
    size_t offset;
    uint8_t value;
    const char* what;
  };
  const Case cases[] = {
      {67, kSurroundSoundOffset, 1, "F9 is C"},
      {99, kSurroundSoundOffset, 1, "Ctrl+F6 is c"},
      {49, kPlayerOffset, 1, "Alt+N is 1"},
  };
  for (const Case& c : cases) {
    SetUp();
    record = DefaultRecord();
    fake::PressExtendedKey(c.scanCode);
    Run("");
    EXPECT_EQ(ReadByteField(record, c.offset), c.value) << c.what;
  }
  SetUp();
  record = DefaultRecord();
  fake::PressExtendedKey(65);  // F7 opens the IRQ prompt
  Run("9\r");
  EXPECT_EQ(ReadByteField(record, kIrqNumberOffset), 9);
  fake::PressExtendedKey(50);  // Alt+M opens the DMP prompt
  Run("x:\r");
  EXPECT_EQ(DirectoryText(record, kDmpDirectoryOffset), "X:");
}

TEST_F(CommandLoopTest, EchoesTheKeyAndPromptsTwoLinesBelow) {
  fake::TypeText("2");
  record = DefaultRecord();
  // Stop inside the prompt to look at the screen the user sees.
  RunCommandLoop(&console, &record);
  const Screen& shown = fake::Platform().presented.back();
  EXPECT_EQ(shown.cells[21][16], (Cell{'2', 0x09}));
  EXPECT_EQ(fake::RowText(shown, 23).substr(0, 26), "Enter your DMP directory: ");
  EXPECT_EQ(shown.cells[23][0].attribute, 0x0A);
  EXPECT_EQ(shown.cursorRow, 23);
  EXPECT_EQ(shown.cursorColumn, 26);
}

TEST_F(CommandLoopTest, KeysThatAreNoCommandJustRedrawTheMenu) {
  const ConfigRecord before = record;
  fake::PressKey(3);           // Ctrl-C / Ctrl-Break
  fake::PressExtendedKey(72);  // cursor up: 0 then 'H'
  Run("xz0D\x7f");
  EXPECT_EQ(Bytes(record), Bytes(before));
  EXPECT_EQ(fake::Platform().presented.size(), 9u);  // a menu for each key but the scan code, the last one, the end
}

TEST_F(CommandLoopTest, SavePrompt) {
  struct Case {
    const char* what;
    std::string keys;
    int exitCode;
    bool saved;
  };
  const Case cases[] = {
      {"Y saves", "c\x1by", kExitDone, true},
      {"N leaves without saving", "c\x1bN", kExitDone, false},
      {"Escape goes back, then N", "\x1b\x1b\x1bn", kExitDone, false},
      {"other keys are ignored", "\x1bxq1\rN", kExitDone, false},
      {"input closes at the prompt", "\x1b", kExitInputClosed, false},
  };
  for (const Case& c : cases) {
    SetUp();
    record = DefaultRecord();
    EXPECT_EQ(Run(c.keys), c.exitCode) << c.what;
    EXPECT_EQ(Saved(), c.saved) << c.what;
    if (c.saved) {
      EXPECT_EQ(fake::Platform().files[kConfigFileName].bytes, Bytes(record));
    }
  }
}

TEST_F(CommandLoopTest, ScanCodesAnswerTheSavePrompt) {
  fake::PressKey(27);
  fake::PressExtendedKey(89);  // Shift+F6 is Y
  EXPECT_EQ(Run(""), kExitDone);
  EXPECT_TRUE(Saved());
  SetUp();
  fake::PressKey(27);
  fake::PressExtendedKey(110);  // Alt+F7 is n
  EXPECT_EQ(Run(""), kExitDone);
  EXPECT_FALSE(Saved());
  SetUp();
  fake::PressKey(27);
  fake::PressExtendedKey(121);  // Alt+2 is y
  EXPECT_EQ(Run(""), kExitDone);
  EXPECT_TRUE(Saved());
}

TEST_F(CommandLoopTest, SaveQuestionStandsTwoLinesBelowInLightGreen) {
  Run("\x1b");
  const Screen& shown = fake::Platform().presented.back();
  EXPECT_EQ(fake::RowText(shown, 21).substr(0, 17), "Your selection:  ");  // Escape is not echoed
  EXPECT_EQ(fake::RowText(shown, 23).substr(0, 39), "Do you want to save changes (Y/N/Esc)? ");
  EXPECT_EQ(shown.cells[23][0].attribute, 0x0A);
}

TEST_F(CommandLoopTest, LeavingClearsTheScreenInLightGreyOnBlack) {
  Run("\x1bN");
  const Screen& last = fake::Platform().presented.back();
  for (const auto& row : last.cells)
    for (const Cell& cell : row) ASSERT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(last.cursorRow, 0);
  EXPECT_EQ(last.cursorColumn, 0);
}

}  // namespace
