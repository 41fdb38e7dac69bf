#include <gtest/gtest.h>

#include "setup/command_loop.h"
#include "setup/config_file.h"
#include "setup/setup_program.h"
#include "setup_test_support.h"

namespace {

class SetupProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::ResetPlatform(); }
  fake::SetupPlatform& platform() { return fake::Platform(); }
  std::vector<uint8_t>& fileBytes() { return platform().files[kConfigFileName].bytes; }
};

TEST_F(SetupProgramTest, FirstRunCreatesTheDefaultFileBeforeTheFirstMenu) {
  fake::TypeText("\x1bN");
  EXPECT_EQ(RunSetup(), kExitDone);
  EXPECT_TRUE(platform().breakCheckingOff);
  EXPECT_EQ(fileBytes(), Bytes(DefaultRecord()));
  const std::vector<std::string> calls = {
      "find TUNEYARD.CFG", "open TUNEYARD.CFG", "create TUNEYARD.CFG", "write-at 0 156", "flush", "publish", "close"};
  EXPECT_EQ(platform().fileCalls, calls);  // "N" writes nothing more
  const Screen& firstMenu = platform().presented.front();
  EXPECT_EQ(fake::RowText(firstMenu, 7).substr(0, 29), "1) Player to use: WowII Playe");
}

TEST_F(SetupProgramTest, AcceptsCurrentFilesAndUsesOnlyTheirFirst156Bytes) {
  ConfigRecord record = PatternedRecord();
  std::vector<uint8_t> bytes = Bytes(record);
  bytes.resize(180, 0x42);
  fileBytes() = bytes;
  fake::TypeText("\x1bY");
  EXPECT_EQ(RunSetup(), kExitDone);
  EXPECT_EQ(fileBytes(), Bytes(record));  // saved again: shortened to 156 bytes
}

// A file with wrong marks is told to be recreated; one that cannot be
// written, whatever it holds, is told to be made writable.
TEST_F(SetupProgramTest, RefusesWrongMarksOrAnUnwritableFileWithTwoLinesBelowTheOldScreen) {
  struct Case {
    const char* what;
    std::vector<uint8_t> content;
    bool readOnly;
  };
  const std::string kFormatLines[] = {"Invalid configuration file version.",
                                      "Run update or recreate configuration file!"};
  const std::string kUnwritableLines[] = {"TUNEYARD.CFG cannot be written.", "Make it writable and start setup again."};
  std::vector<uint8_t> oldMarks = Bytes(DefaultRecord());
  oldMarks[151] = 1;
  std::vector<uint8_t> shortFile = Bytes(DefaultRecord());
  shortFile.resize(155);
  const Case cases[] = {
      {"major mark 1", oldMarks, false},
      {"155 bytes", shortFile, false},
      {"empty", {}, false},
      {"read-only", Bytes(DefaultRecord()), true},
      {"read-only with wrong marks", oldMarks, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::ResetPlatform();
    platform().initialScreen.cells[0][0] = Cell{'$', 0x1F};
    platform().initialScreen.cursorRow = 0;
    platform().initialScreen.cursorColumn = 1;
    fake::File& file = platform().files[kConfigFileName];
    file.bytes = c.content;
    file.readOnly = c.readOnly;
    fake::TypeText("\x1bY");
    EXPECT_EQ(RunSetup(), kExitBadFormat);
    EXPECT_EQ(platform().files[kConfigFileName].bytes, c.content);
    ASSERT_EQ(platform().presented.size(), 1u);
    const Screen& shown = platform().presented.back();
    EXPECT_FALSE(shown.fullScreen);
    EXPECT_EQ(shown.cells[0][0], (Cell{'$', 0x1F}));  // not cleared
    const std::string* lines = c.readOnly ? kUnwritableLines : kFormatLines;
    EXPECT_EQ(fake::RowText(shown, 1).substr(0, lines[0].size() + 1), lines[0] + " ");
    EXPECT_EQ(fake::RowText(shown, 2).substr(0, lines[1].size() + 1), lines[1] + " ");
    EXPECT_EQ(shown.cells[1][0].attribute, 0x07);
    EXPECT_EQ(shown.cells[2][0].attribute, 0x07);
    EXPECT_EQ(shown.cursorRow, 3);
    EXPECT_EQ(shown.cursorColumn, 0);
    EXPECT_EQ(platform().keys.size(), 2u);  // no key was read
  }
}

TEST_F(SetupProgramTest, DirectoryOfTheNameLeavesTheDefaultsInMemory) {
  platform().files[kConfigFileName].directory = true;
  fake::TypeText("1\x1bY \x1bN");
  EXPECT_EQ(RunSetup(), kExitDone);
  EXPECT_TRUE(platform().files[kConfigFileName].directory);
  const Screen& menuAfterEdit = platform().presented[1];
  EXPECT_EQ(fake::RowText(menuAfterEdit, 7).substr(0, 28), "1) Player to use: DMP Player");
}

// Screens of a save that fails once: the menu, the question, the notice, the
// menu again with the edit, the question, and the cleared screen.
TEST_F(SetupProgramTest, AFailedSaveIsToldAndTheEditsStayForAnotherTry) {
  fileBytes() = Bytes(DefaultRecord());
  platform().failingCall = "write-at";
  platform().failingOccurrence = 1;
  fake::TypeText("1\x1bY");
  fake::PressExtendedKey(65);  // F7, taken whole: not the IRQ command
  fake::TypeText("\x1bY");
  EXPECT_EQ(RunSetup(), kExitDone);
  std::vector<uint8_t> edited = Bytes(DefaultRecord());
  edited[kPlayerOffset] = 1;
  EXPECT_EQ(fileBytes(), edited);
  ASSERT_EQ(platform().presented.size(), 7u);
  const Screen& notice = platform().presented[3];
  const std::string question = "Do you want to save changes (Y/N/Esc)? ";
  const std::string line = "TUNEYARD.CFG could not be saved: write-at failed. Press a key.";
  EXPECT_EQ(fake::RowText(notice, 23), question + std::string(80 - question.size(), ' '));
  EXPECT_EQ(fake::RowText(notice, 24), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(notice.cells[24][0].attribute, 0x0A);  // light green, as the question
  EXPECT_EQ(notice.cursorRow, 24);
  EXPECT_EQ(notice.cursorColumn, static_cast<int>(line.size()));
  EXPECT_EQ(fake::RowText(platform().presented[4], 7).substr(0, 28), "1) Player to use: DMP Player");
}

// A hidden or system file is not listed, so the run starts as a first one,
// but the file is not written over with the defaults: only a save may.
TEST_F(SetupProgramTest, AnUnlistedFileOfTheNameIsLeftAloneUnlessTheUserSaves) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "left without saving");
    fake::ResetPlatform();
    fake::File& file = platform().files[kConfigFileName];
    file.bytes = Bytes(PatternedRecord());
    file.hidden = true;
    fake::TypeText(save ? "\x1bY" : "\x1bN");
    EXPECT_EQ(RunSetup(), kExitDone);
    const fake::File& after = platform().files[kConfigFileName];
    EXPECT_EQ(after.bytes, save ? Bytes(DefaultRecord()) : Bytes(PatternedRecord()));
    EXPECT_EQ(after.hidden, !save);
  }
}

TEST_F(SetupProgramTest, BreakKeyDoesNotEndTheProgram) {
  fake::PressKey(3);
  fake::PressKey(3);
  fake::TypeText("\x1bN");
  EXPECT_EQ(RunSetup(), kExitDone);
  EXPECT_EQ(platform().presented.size(), 5u);  // three menus, the save question, the cleared screen
}

TEST_F(SetupProgramTest, EditAndSaveEndToEnd) {
  fake::TypeText("2c:\\dmp2\\\r6$5622\r\x1by");
  EXPECT_EQ(RunSetup(), kExitDone);
  const std::vector<uint8_t>& saved = fileBytes();
  ASSERT_EQ(saved.size(), 156u);
  EXPECT_EQ(std::string(saved.begin() + 53, saved.begin() + 61), std::string("\x07"
                                                                             "C:\\DMP2",
                                                                             8));
  EXPECT_EQ(saved[79], 0x22);
  EXPECT_EQ(saved[80], 0x56);
}

}  // namespace
