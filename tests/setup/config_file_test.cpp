/*
 * Runs the load, the save and the existence check of the config file on a fake platform that keeps
 * its files in memory. A test puts bytes under kConfigFileName, calls the code, then compares the
 * loaded record, the bytes left in the file or the reason that a failed save hands out. Every test
 * starts from a reset platform, and loops whose cases must not affect each other reset it again
 * for each case.
 */
#include <gtest/gtest.h>

#include "setup/config_file.h"
#include "setup_test_support.h"

namespace {

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::ResetPlatform(); }
  // Asking for the file creates it: the lookup adds an empty, ordinary file when the name has no
  // entry. A test of a missing file must therefore not call this before its check.
  fake::File& file() { return fake::Platform().files[kConfigFileName]; }
  void PutFile(const std::vector<uint8_t>& bytes) { file().bytes = bytes; }
  ConfigRecord Loaded() {
    ConfigRecord record;
    // The fill makes a load that leaves the record untouched differ from one that zeroes it on
    // failure.
    for (auto& b : record.bytes) b = 0xEE;
    LoadConfig(&record);
    return record;
  }
  // "" when the record was saved, else the reason the save gives.
  static std::string SaveFailure(const ConfigRecord& record) {
    const char* reason = nullptr;
    // The reason is read only after a failed save, which must have set it by then: a std::string
    // cannot be built from a null pointer.
    return SaveConfig(record, &reason) ? "" : reason;
  }
};

TEST_F(ConfigFileTest, ExistsOnlyForOrdinaryFiles) {
  struct Case {
    const char* what;
    bool readOnly, hidden, system, directory, exists;
  };
  const Case cases[] = {
      {"plain file", false, false, false, false, true},  {"read-only file", true, false, false, false, true},
      {"hidden file", false, true, false, false, false}, {"system file", false, false, true, false, false},
      {"directory", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    fake::ResetPlatform();
    fake::File& f = file();
    f.readOnly = c.readOnly;
    f.hidden = c.hidden;
    f.system = c.system;
    f.directory = c.directory;
    EXPECT_EQ(ConfigFileExists(kConfigFileName), c.exists) << c.what;
  }
  fake::ResetPlatform();
  EXPECT_FALSE(ConfigFileExists(kConfigFileName));
}

TEST_F(ConfigFileTest, LoadTakesTheFirst156BytesOrFailsToZeros) {
  const std::vector<uint8_t> image = Bytes(PatternedRecord());
  std::vector<uint8_t> longer = image;
  longer.resize(200, 0x77);
  // Both format marks are right here, 2 in the word at 151 and 1 in the word at 153, so only the
  // missing 156th byte can make this load fail.
  std::vector<uint8_t> marksButShort(155, 0);
  marksButShort[151] = 2;
  marksButShort[153] = 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> content;
    bool loads;
  };
  const Case cases[] = {
      {"exactly 156 bytes", image, true},
      {"200 bytes", longer, true},
      {"empty", {}, false},
      {"155 bytes with the marks", marksButShort, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutFile(c.content);
    const ConfigRecord record = Loaded();
    EXPECT_EQ(Bytes(record), c.loads ? image : std::vector<uint8_t>(156, 0));
    // A failed load leaves zeros, whose marks read 0 and 0, so a caller can tell the failure from
    // the record alone.
    EXPECT_EQ(FormatIsCurrent(record), c.loads);
  }
}

TEST_F(ConfigFileTest, LoadAsksForWriteAccessSoAReadOnlyFileFails) {
  PutFile(Bytes(DefaultRecord()));
  file().readOnly = true;
  // Existence does not promise a load: the same read-only file passes this check and then fails to
  // open for writing.
  EXPECT_TRUE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Bytes(Loaded()), std::vector<uint8_t>(156, 0));
}

TEST_F(ConfigFileTest, LoadClosesWhatItOpened) {
  PutFile(Bytes(DefaultRecord()));
  Loaded();
  const std::vector<std::string> expected = {"open TUNEYARD.CFG", "read-at 0 156", "close"};
  EXPECT_EQ(fake::Platform().fileCalls, expected);
}

TEST_F(ConfigFileTest, SaveRewritesTheWholeFileWith156Bytes) {
  // The old file is longer than the record, so a save that only overwrote its start would leave
  // 144 bytes of 0x11 behind.
  std::vector<uint8_t> old(300, 0x11);
  PutFile(old);
  const ConfigRecord record = PatternedRecord();
  EXPECT_EQ(SaveFailure(record), "");
  EXPECT_EQ(file().bytes, Bytes(record));
  EXPECT_EQ(Bytes(record), Bytes(PatternedRecord()));  // the record is not changed
}

TEST_F(ConfigFileTest, SaveThatCannotCreateLeavesTheOldFileAlone) {
  struct Case {
    const char* reason;
    bool readOnly, directory;
  };
  const Case cases[] = {{"the file is read-only", true, false}, {"it is a directory", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    fake::ResetPlatform();
    PutFile({1, 2, 3});
    file().readOnly = c.readOnly;
    file().directory = c.directory;
    EXPECT_EQ(SaveFailure(DefaultRecord()), c.reason);
    EXPECT_EQ(file().bytes, (std::vector<uint8_t>{1, 2, 3}));
  }
}

// A full medium stops no rewrite of a file that holds the record already,
// and costs the user no file they had when the file must grow.
TEST_F(ConfigFileTest, SaveOnAFullMediumKeepsThePreviousFileOrSucceedsInPlace) {
  const std::vector<uint8_t> previous = Bytes(PatternedRecord());
  PutFile(previous);
  // Without free space, 156 bytes can still replace 156. The 100-byte file below would have to
  // grow by 56, so that save fails and must leave it as it was.
  fake::Platform().freeSpace = 0;
  EXPECT_EQ(SaveFailure(DefaultRecord()), "");
  EXPECT_EQ(file().bytes, Bytes(DefaultRecord()));

  const std::vector<uint8_t> shorter(previous.begin(), previous.begin() + 100);
  PutFile(shorter);
  EXPECT_EQ(SaveFailure(DefaultRecord()), "the medium is full");
  EXPECT_EQ(file().bytes, shorter);
}

TEST_F(ConfigFileTest, RoundTripKeepsReservedBytesAndOutOfRangeValues) {
  ConfigRecord record = PatternedRecord();
  // The menu has no name for player 7 or surround value 2, yet load and save must carry both
  // through unchanged instead of correcting them.
  WriteByteField(&record, kPlayerOffset, 7);
  WriteByteField(&record, kSurroundSoundOffset, 2);
  record.bytes[kDmpDirectoryOffset] = 3;  // 22 older characters follow the text
  PutFile(Bytes(record));
  const ConfigRecord loaded = Loaded();
  ASSERT_TRUE(FormatIsCurrent(loaded));
  EXPECT_EQ(SaveFailure(loaded), "");
  EXPECT_EQ(file().bytes, Bytes(record));
}

}  // namespace
