// The save policy run on the fake platform's primitives, one of them made to
// fail: what the medium holds afterwards, and what the save reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/setup_fake_platform.h"
#include "setup/file_save.h"

namespace {

constexpr const char* kName = "TUNEYARD.CFG";
constexpr size_t kNewSize = 156;

// Each content has its own fill byte, so a mixture of old and new bytes cannot pass for either.
// The old lengths equal, exceed and fall short of the record, which covers rewriting in place,
// cutting and growing.
const std::vector<uint8_t> kNew(kNewSize, 0xAB);
const std::vector<uint8_t> kOld156(156, 0x11);
const std::vector<uint8_t> kOld300(300, 0x22);
const std::vector<uint8_t> kOld100(100, 0x33);
const std::vector<uint8_t> kNone;  // stands for "no file of the name"

// Saves kNew: "" when saved, else the reason given.
std::string Save() {
  const char* reason = nullptr;
  return SaveFile(kName, kNew.data(), kNew.size(), &reason) ? "" : reason;
}

// One save with at most one primitive failing. For a file that exists, the old bytes are read
// before anything is written, so that a failed write or flush can put them back and a file that
// grew is cut to its old length. A failed close comes too late for that: the new bytes stay,
// though the save reports the failure.
struct Case {
  const char* what;
  // This must stay a reference, because the test recognises kNone by its address; a copy would be
  // taken for a file that exists and is empty.
  const std::vector<uint8_t>& before;
  const char* failingCall;  // "" for none
  // Counts calls of that name from 1. With 1 only the first call fails, so a later write that
  // restores the old bytes still works.
  int occurrence;
  // The bytes by which files may still grow, with SIZE_MAX for no limit. Rewriting existing bytes
  // uses none of it, so 156 over 156 succeeds with 0.
  size_t freeSpace;
  const char* reason;  // "" when saved
  const std::vector<uint8_t>& after;
};

// clang-format off
const Case kCases[] = {
    {"156 bytes rewritten",                   kOld156, "",         0, SIZE_MAX, ""                   ,  kNew},
    {"156 bytes, not opened",                 kOld156, "open",     1, SIZE_MAX, "open failed"        , kOld156},
    {"156 bytes, old bytes unreadable",       kOld156, "read-at",  1, SIZE_MAX, "read-at failed"     , kOld156},
    {"156 bytes, write fails",                kOld156, "write-at", 1, SIZE_MAX, "write-at failed"    , kOld156},
    {"156 bytes need no cut",                 kOld156, "cut",      1, SIZE_MAX, ""                   ,  kNew},
    {"156 bytes, flush fails",                kOld156, "flush",    1, SIZE_MAX, "flush failed"       , kOld156},
    {"156 bytes, close fails after all",      kOld156, "close",    1, SIZE_MAX, "close failed"       , kNew},
    {"156 bytes on a full medium",            kOld156, "",         0, 0,        ""                   ,  kNew},
    {"300 bytes cut to the record",           kOld300, "",         0, SIZE_MAX, ""                   ,  kNew},
    {"300 bytes, cut fails",                  kOld300, "cut",      1, SIZE_MAX, "cut failed"         , kOld300},
    {"300 bytes, write fails: no cut",        kOld300, "write-at", 1, SIZE_MAX, "write-at failed"    , kOld300},
    {"100 bytes grown to the record",         kOld100, "",         0, SIZE_MAX, ""                   ,  kNew},
    {"100 bytes on a full medium",            kOld100, "",         0, 0,        "the medium is full" , kOld100},
    {"100 bytes need no cut",                 kOld100, "cut",      1, SIZE_MAX, ""                   ,  kNew},
    {"100 bytes, flush fails, cut back",      kOld100, "flush",    1, SIZE_MAX, "flush failed"       , kOld100},
    {"none created",                          kNone,   "",         0, SIZE_MAX, ""                   ,  kNew},
    {"none, not created",                     kNone,   "create",   1, SIZE_MAX, "create failed"      , kNone},
    {"none, write fails",                     kNone,   "write-at", 1, SIZE_MAX, "write-at failed"    , kNone},
    {"none, medium fills part-way",           kNone,   "",         0, 100,      "the medium is full" , kNone},
    {"none, flush fails",                     kNone,   "flush",    1, SIZE_MAX, "flush failed"       , kNone},
    {"none, name taken meanwhile",            kNone,   "publish",  1, SIZE_MAX, "publish failed"     , kNone},
    {"none, close fails after publishing",    kNone,   "close",    1, SIZE_MAX, "close failed"       , kNone},
};
// clang-format on

TEST(SaveFile, LeavesTheOldFileOrTheNewOneWholeWhicheverPrimitiveFails) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fake::ResetPlatform();
    fake::SetupPlatform& platform = fake::Platform();
    // For kNone no entry may be made at all: assigning its empty bytes would create an empty file,
    // which is a different case.
    if (&c.before != &kNone) platform.files[kName].bytes = c.before;
    platform.failingCall = c.failingCall;
    platform.failingOccurrence = c.occurrence;
    platform.freeSpace = c.freeSpace;
    EXPECT_EQ(Save(), c.reason);
    if (&c.after == &kNone) {
      // After a failure with no earlier file, the whole map must be empty: neither a half-written
      // file nor one under another name may remain, even when close fails after publishing.
      EXPECT_TRUE(platform.files.empty());
    } else {
      // The size is checked first because the lookup below would add a missing entry. It also
      // rules out a second file left beside the saved one.
      ASSERT_EQ(platform.files.size(), 1u);
      EXPECT_EQ(platform.files[kName].bytes, c.after);
    }
  }
}

// The bytes past the record that a cut removed cannot be put back: only the
// first ones are kept.
TEST(SaveFile, AFlushFailureAfterTheCutKeepsTheOldFirstBytes) {
  fake::ResetPlatform();
  fake::Platform().files[kName].bytes = kOld300;
  fake::Platform().failingCall = "flush";
  fake::Platform().failingOccurrence = 1;
  EXPECT_EQ(Save(), "flush failed");
  // The cut has dropped the last 144 of the 300 bytes when the flush fails, and the 156 kept from
  // before the write go back. When the cut itself fails, as in the table above, all 300 survive.
  EXPECT_EQ(fake::Platform().files[kName].bytes, std::vector<uint8_t>(kOld300.begin(), kOld300.begin() + 156));
}

TEST(SaveFile, LeavesFilesThatMayNotBeRewrittenAlone) {
  for (const bool directory : {false, true}) {
    fake::ResetPlatform();
    fake::File& file = fake::Platform().files[kName];
    file.bytes = kOld156;
    // Exactly one of the two marks is set in each round, so each reason has a single cause.
    file.readOnly = !directory;
    file.directory = directory;
    EXPECT_EQ(Save(), directory ? "it is a directory" : "the file is read-only");
    EXPECT_EQ(fake::Platform().files[kName].bytes, kOld156);
    // The refused open must be the only call: nothing is read, written or created under another
    // name afterwards.
    const std::vector<std::string> calls = {std::string("open ") + kName};
    EXPECT_EQ(fake::Platform().fileCalls, calls);
  }
}

TEST(SaveFile, TakesTheHiddenAndSystemMarksOffARewrittenFile) {
  fake::ResetPlatform();
  fake::File& file = fake::Platform().files[kName];
  file.bytes = kOld156;
  // ConfigFileExists reports hidden and system files as missing, so a mark left on would make the
  // file just saved look absent.
  file.hidden = true;
  file.system = true;
  EXPECT_EQ(Save(), "");
  EXPECT_FALSE(fake::Platform().files[kName].hidden);
  EXPECT_FALSE(fake::Platform().files[kName].system);
}

// Each save tells the reason of its own first failure, not one an earlier
// call left.
TEST(SaveFile, TellsTheFirstFailureOfItsOwn) {
  fake::ResetPlatform();
  fake::SetupPlatform& platform = fake::Platform();
  platform.files[kName].bytes = kOld156;
  platform.failingCall = "read-at";
  // The setting can stay for all three saves, since only the first read-at fails: the second save
  // already stops at open, and the third reads again and succeeds.
  platform.failingOccurrence = 1;
  EXPECT_EQ(Save(), "read-at failed");
  platform.files[kName].readOnly = true;
  EXPECT_EQ(Save(), "the file is read-only");
  platform.files[kName].readOnly = false;
  EXPECT_EQ(Save(), "");
}

}  // namespace
