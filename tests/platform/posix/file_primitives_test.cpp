// The POSIX file primitives, in a temporary directory made the current one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "setup/config_file.h"

namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tuneyard-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    // Tests leave read-only directories behind; each is made writable again.
    namespace fs = std::filesystem;
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory_)) {
      if (entry.is_directory() && !entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::remove_all(directory_);
  }
  static long EntriesIn(const char* directory) {
    const std::filesystem::directory_iterator entries(directory);
    return std::distance(begin(entries), end(entries));
  }
  static void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<uint8_t> Image(uint8_t seed) {
    ConfigRecord record;
    DefaultConfig(&record);
    record.bytes[100] = seed;
    return std::vector<uint8_t>(record.bytes, record.bytes + kConfigRecordSize);
  }
  static ConfigRecord Load() {
    ConfigRecord record;
    LoadConfig(&record);
    return record;
  }
  // "" when the record was saved, else the reason the save gives.
  static std::string Save(const ConfigRecord& record) {
    const char* reason = nullptr;
    return SaveConfig(record, &reason) ? "" : reason;
  }
  static ConfigRecord Record(const std::vector<uint8_t>& bytes) {
    ConfigRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes);
    return record;
  }
  std::string directory_;
  char previous_[4096];
};

TEST_F(PosixFilesTest, LoadsAndSavesInTheCurrentDirectory) {
  EXPECT_FALSE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Save(Record(Image(1))), "");
  EXPECT_TRUE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Get(kConfigFileName), Image(1));
  std::vector<uint8_t> longer = Image(2);
  longer.resize(400, 9);
  Put(kConfigFileName, longer);
  const ConfigRecord loaded = Load();
  EXPECT_EQ(std::vector<uint8_t>(loaded.bytes, loaded.bytes + 156), Image(2));
  EXPECT_EQ(Save(Load()), "");
  EXPECT_EQ(Get(kConfigFileName), Image(2));
  Put(kConfigFileName, std::vector<uint8_t>(155, 2));
  EXPECT_FALSE(FormatIsCurrent(Load()));
}

TEST_F(PosixFilesTest, NewFileTakesTheUmaskAndAnOldOneKeepsItsMode) {
  const mode_t old = umask(022);
  EXPECT_EQ(Save(Record(Image(1))), "");
  struct stat info;
  ASSERT_EQ(stat(kConfigFileName, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(chmod(kConfigFileName, 0640), 0);
  EXPECT_EQ(Save(Record(Image(2))), "");
  ASSERT_EQ(stat(kConfigFileName, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  umask(old);
}

// No write bit for anyone is read-only, for root too.
// The umask takes the group and other bits; the owner may always read and
// write the file, so that the next start can load it.
TEST_F(PosixFilesTest, NewFileIsTheOwnersToReadAndWriteWhateverTheUmask) {
  struct Case {
    mode_t mask, mode;
  };
  for (const Case& c : {Case{0222, 0644}, Case{0777, 0600}, Case{0277, 0600}, Case{0027, 0640}}) {
    SCOPED_TRACE(c.mask);
    unlink(kConfigFileName);
    const mode_t old = umask(c.mask);
    EXPECT_EQ(Save(Record(Image(1))), "");
    umask(old);
    struct stat info;
    ASSERT_EQ(stat(kConfigFileName, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.mode);
    EXPECT_EQ(Load().bytes[100], 1);
  }
}

TEST_F(PosixFilesTest, ReadOnlyFileIsFoundButNeitherLoadedNorReplaced) {
  Put(kConfigFileName, Image(3));
  ASSERT_EQ(chmod(kConfigFileName, 0444), 0);
  EXPECT_TRUE(ConfigFileExists(kConfigFileName));
  EXPECT_FALSE(FormatIsCurrent(Load()));
  // Root may open it, and this layer refuses it; any other user is refused by
  // the system.
  EXPECT_EQ(Save(Record(Image(4))), geteuid() == 0 ? "the file is read-only" : "permission denied");
  EXPECT_EQ(Get(kConfigFileName), Image(3));
}

TEST_F(PosixFilesTest, DirectoryOfTheNameIsNoFileAndIsLeftAlone) {
  ASSERT_EQ(mkdir(kConfigFileName, 0755), 0);
  EXPECT_FALSE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Save(Record(Image(5))), "it is a directory");
  struct stat info;
  ASSERT_EQ(stat(kConfigFileName, &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A FIFO of the name is no file: nothing waits on it, and neither the first
// run's file nor a save replaces it.
TEST_F(PosixFilesTest, FifoOfTheNameIsNeitherWaitedOnNorReplaced) {
  ASSERT_EQ(mkfifo(kConfigFileName, 0666), 0);
  EXPECT_FALSE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Load().bytes[100], 0);  // returns at once, with nothing loaded
  CreateConfig(Record(Image(1)));
  EXPECT_EQ(Save(Record(Image(2))), "it is not an ordinary file");
  struct stat info;
  ASSERT_EQ(lstat(kConfigFileName, &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(EntriesIn("."), 1);
}

TEST_F(PosixFilesTest, SymbolicLinkIsFollowedAndStaysALink) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  Put("real/target.cfg", Image(6));
  ASSERT_EQ(symlink("real/target.cfg", kConfigFileName), 0);
  EXPECT_TRUE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Load().bytes[100], 6);
  EXPECT_EQ(Save(Record(Image(7))), "");
  struct stat info;
  ASSERT_EQ(lstat(kConfigFileName, &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Get("real/target.cfg"), Image(7));
}

TEST_F(PosixFilesTest, NameMatchesWithoutRegardToCaseWhenNoExactMatchExists) {
  Put("tuneyard.cfg", Image(8));
  EXPECT_TRUE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Load().bytes[100], 8);
  EXPECT_EQ(Save(Record(Image(9))), "");
  EXPECT_EQ(Get("tuneyard.cfg"), Image(9));
  EXPECT_TRUE(Get(kConfigFileName).empty());  // no second file was made
}

// The save rewrites the file itself: it needs no write access to the
// directory, and the inode, its other names and its attributes stay.
TEST_F(PosixFilesTest, SaveRewritesTheFileInPlace) {
  std::vector<uint8_t> longer = Image(1);
  longer.resize(300, 7);
  Put(kConfigFileName, longer);
  ASSERT_EQ(link(kConfigFileName, "other-name"), 0);
  struct stat before;
  ASSERT_EQ(stat(kConfigFileName, &before), 0);
  ASSERT_EQ(chmod(".", 0555), 0);
  EXPECT_EQ(Save(Record(Image(2))), "");
  ASSERT_EQ(chmod(".", 0755), 0);
  struct stat after;
  ASSERT_EQ(stat(kConfigFileName, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Get(kConfigFileName), Image(2));
  EXPECT_EQ(Get("other-name"), Image(2));
  EXPECT_EQ(EntriesIn("."), 2);  // nothing new beside it
}

TEST_F(PosixFilesTest, DanglingLinkGetsItsTargetCreatedAndStaysALink) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  ASSERT_EQ(symlink("real/target.cfg", kConfigFileName), 0);
  EXPECT_FALSE(ConfigFileExists(kConfigFileName));
  EXPECT_EQ(Save(Record(Image(3))), "");
  struct stat info;
  ASSERT_EQ(lstat(kConfigFileName, &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Get("real/target.cfg"), Image(3));
  EXPECT_EQ(EntriesIn("real"), 1);
}

// A file-size limit stops a write part-way (short count, then EFBIG): the old
// file is put back whole, and a file that did not exist is not left behind.
TEST_F(PosixFilesTest, SaveStoppedPartWayLeavesTheOldFileOrNone) {
  struct Case {
    const char* name;
    size_t oldLength;  // 0: no file before the save
    rlim_t sizeLimit;
  };
  // clang-format off
  const Case cases[] = {
      {"no file, limit 0", 0, 0},          {"no file, limit 100", 0, 100},
      {"156 bytes, limit 0", 156, 0},      {"156 bytes, limit 100", 156, 100},
      {"300 bytes, limit 155", 300, 155},  {"100 bytes, limit 120", 100, 120},
  };
  // clang-format on
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit unlimited;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(kConfigFileName);
    std::vector<uint8_t> old = Image(4);
    old.resize(c.oldLength, 5);
    if (c.oldLength > 0) Put(kConfigFileName, old);
    struct rlimit limited = unlimited;
    limited.rlim_cur = c.sizeLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_EQ(Save(Record(Image(6))), "file too large");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    if (c.oldLength > 0) {
      EXPECT_EQ(Get(kConfigFileName), old);
    } else {
      EXPECT_FALSE(ConfigFileExists(kConfigFileName));
    }
    EXPECT_EQ(EntriesIn("."), c.oldLength > 0 ? 1 : 0);
  }
  signal(SIGXFSZ, SIG_DFL);
}

}  // namespace
