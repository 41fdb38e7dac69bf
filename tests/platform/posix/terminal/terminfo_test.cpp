// The reader of compiled terminfo entries: entries built here byte by byte,
// the places it looks, and every entry installed, against infocmp.
#include "platform/posix/terminal/terminfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Checks how the reader of terminfo entries classifies the rep string: as xterm's form, another
// form, absent or malformed. EntryBuilder lays out an entry in memory, which goes straight to
// ParseRepeatCapability, whole, cut short or with words overwritten. TerminfoPlaces writes such
// entries into a temporary tree and points the environment at it, so that FindRepeatCapability
// shows which place wins. The last test parses the entries installed on the machine and compares
// each result with the text infocmp prints for the same entry.
constexpr int kLegacy = 0432;
// With this magic a number takes 32 bits, which Build writes as two 16-bit words.
constexpr int kWide = 01036;
// Prints the character once, then asks for one repeat fewer than the count: for 'x' and 5 it
// expands to x, ESC, [4b.
const char kEcma48[] = "%p1%c\x1b[%p2%{1}%-%db";
// This and kCancelled stand in a string's offset slot in place of an offset; as 16-bit words they
// are 0xFFFF and 0xFFFE.
constexpr int kAbsent = -1;
constexpr int kCancelled = -2;
// Index of rep among the string offsets, so an entry needs at least 122 strings to have a slot for
// it.
constexpr int kRepeatChar = 121;

// Appends the low 16 bits, low byte first, whatever the host's own order: 0432 is 0x011A and
// becomes 1A 01. A negative value comes out in two's complement, so -2 becomes FE FF.
void PutWord(int value, std::vector<uint8_t>* bytes) {
  bytes->push_back(static_cast<uint8_t>(value & 0xFF));
  bytes->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A compiled entry as tic writes one: the header, the names, the booleans,
// a pad byte to an even offset, the numbers, the string offsets and the
// string table. `rep` is the repeat_char string, or null with `repOffset`
// (kAbsent, kCancelled, or any offset) in its place.
struct EntryBuilder {
  int magic = kLegacy;
  std::string names = "test|a terminal of the test";
  int booleans = 3;
  int numbers = 2;
  int strings = 200;
  const char* rep = kEcma48;
  int repOffset = kAbsent;

  std::vector<uint8_t> Build() const {
    std::string table = "\x1b[H";
    // The NUL is pushed separately because a string built from a literal stops at the first one.
    // The table now holds four bytes, so rep, when there is one, starts at offset 4.
    table.push_back('\0');
    const int repAt = static_cast<int>(table.size());
    if (rep != nullptr) table += std::string(rep) + '\0';
    std::vector<uint8_t> bytes;
    PutWord(magic, &bytes);
    // The size of the names counts their closing NUL: 27 characters by default, so 28.
    PutWord(static_cast<int>(names.size()) + 1, &bytes);
    PutWord(booleans, &bytes);
    PutWord(numbers, &bytes);
    PutWord(strings, &bytes);
    PutWord(static_cast<int>(table.size()), &bytes);
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), static_cast<size_t>(booleans), 1);
    // The default entry has 12 bytes of header, 28 of names and 3 booleans, 43 in all, so one pad
    // byte brings the numbers to offset 44.
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    // Only the first word is 80. In the wide format it is the low half of the first number and the
    // zero after it the high half, so both formats hold the numbers 80 and 0.
    for (int i = 0; i < numbers * (magic == kWide ? 2 : 1); ++i) PutWord(i == 0 ? 80 : 0, &bytes);
    for (int i = 0; i < strings; ++i) {
      if (i == kRepeatChar) {
        // Without a rep string, repOffset goes in unchecked, which lets a test write an offset
        // that points nowhere.
        PutWord(rep != nullptr ? repAt : repOffset, &bytes);
      } else {
        // String 10 points at the start of the table, so rep is not the only string present.
        PutWord(i == 10 ? 0 : kAbsent, &bytes);
      }
    }
    bytes.insert(bytes.end(), table.begin(), table.end());
    return bytes;
  }
};

RepeatCapability Parse(const std::vector<uint8_t>& bytes) { return ParseRepeatCapability(bytes.data(), bytes.size()); }

// Gives failures a readable word. EXPECT_EQ compares two const char* by address, not by text, so
// both sides of a comparison go through this function; a word spelled out in a test might not
// match.
const char* Name(RepeatCapability capability) {
  switch (capability) {
    case RepeatCapability::kMalformed:
      return "malformed";
    case RepeatCapability::kAbsent:
      return "absent";
    case RepeatCapability::kEcma48:
      return "ecma48";
    case RepeatCapability::kOther:
      return "other";
  }
  return "?";
}

TEST(Terminfo, ReadsRepFromEntriesOfEitherFormat) {
  EntryBuilder legacy;
  EntryBuilder wide;
  wide.magic = kWide;
  EntryBuilder oddNames;  // the names and booleans end on an odd offset: a pad byte follows
  oddNames.names = "odd";
  oddNames.booleans = 4;
  EntryBuilder otherForm;
  otherForm.rep = "\x1b[%p2%db%p1%c";
  EntryBuilder empty;
  // Not the same as absent: the slot holds offset 4, where the table has just a NUL.
  empty.rep = "";
  EntryBuilder absent;
  absent.rep = nullptr;
  EntryBuilder cancelled;
  cancelled.rep = nullptr;
  cancelled.repOffset = kCancelled;
  EntryBuilder fewStrings;
  // Slots run from 0 to 120, so the one for rep is never written, although its text is still in
  // the table.
  fewStrings.strings = kRepeatChar;
  EntryBuilder noSections;
  noSections.booleans = 0;
  noSections.numbers = 0;
  const struct {
    const char* what;
    EntryBuilder entry;
    RepeatCapability expected;
  } cases[] = {
      {"legacy format, xterm's rep", legacy, RepeatCapability::kEcma48},
      {"32-bit numbers, xterm's rep", wide, RepeatCapability::kEcma48},
      {"a pad byte before the numbers", oddNames, RepeatCapability::kEcma48},
      {"no booleans, no numbers", noSections, RepeatCapability::kEcma48},
      {"rep of another form", otherForm, RepeatCapability::kOther},
      {"rep empty", empty, RepeatCapability::kOther},
      {"rep absent", absent, RepeatCapability::kAbsent},
      {"rep cancelled", cancelled, RepeatCapability::kAbsent},
      {"too few strings to have rep", fewStrings, RepeatCapability::kAbsent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(Parse(c.entry.Build())), Name(c.expected));
  }
}

TEST(Terminfo, ExtendedDataAfterTheStandardPartIsIgnored) {
  // The default entry is 472 bytes long. What follows it is meaningless on purpose: a parser that
  // read it as part of the entry would have to trip over it.
  std::vector<uint8_t> bytes = EntryBuilder().Build();
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  for (int i = 0; i < 40; ++i) bytes.push_back(static_cast<uint8_t>(0xFF - i));
  EXPECT_EQ(Name(Parse(bytes)), Name(RepeatCapability::kEcma48));
}

TEST(Terminfo, MalformedEntriesDeclareNothing) {
  const std::vector<uint8_t> good = EntryBuilder().Build();
  // Each shorter length has to be refused, down to zero bytes. The last cut, to 471, takes away
  // just the NUL that ends rep.
  for (size_t size = 0; size < good.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
    EXPECT_EQ(Name(ParseRepeatCapability(good.data(), size)), Name(RepeatCapability::kMalformed));
  }
  // Overwrites one 16-bit word in a copy, so that good stays intact for the checks that follow.
  auto withWord = [&good](size_t at, int value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    return bytes;
  };
  EXPECT_EQ(Name(Parse(withWord(0, 0x1A01))), Name(RepeatCapability::kMalformed)) << "magic byte-swapped";
  EXPECT_EQ(Name(Parse(withWord(0, 0542))), Name(RepeatCapability::kMalformed)) << "the extended format's magic";
  // The five size words after the magic, at offsets 2 to 10. Each is tried negative and then as
  // 32767, far more than the 472 bytes of the entry could hold.
  for (size_t field = 2; field < 12; field += 2) {
    SCOPED_TRACE("header word at " + std::to_string(field));
    EXPECT_EQ(Name(Parse(withWord(field, -3))), Name(RepeatCapability::kMalformed));
    EXPECT_EQ(Name(Parse(withWord(field, 0x7FFF))), Name(RepeatCapability::kMalformed));
  }
  EntryBuilder outside;
  outside.rep = nullptr;
  // The table is only four bytes long when there is no rep string, so 100 lies well outside it.
  outside.repOffset = 100;
  EXPECT_EQ(Name(Parse(outside.Build())), Name(RepeatCapability::kMalformed)) << "rep beyond the table";
  EntryBuilder negative = outside;
  negative.repOffset = -5;
  EXPECT_EQ(Name(Parse(negative.Build())), Name(RepeatCapability::kMalformed)) << "rep at a negative offset";
  std::vector<uint8_t> unterminated = good;
  unterminated.back() = 'b';  // the last string, rep, loses its NUL
  EXPECT_EQ(Name(Parse(unterminated)), Name(RepeatCapability::kMalformed));
  std::vector<uint8_t> tooLong = good;
  // Trailing bytes are ignored in an entry of permitted size, so here it is the length alone that
  // has to be refused.
  tooLong.resize(kMaximumTerminfoEntry + 1, 0);
  EXPECT_EQ(Name(Parse(tooLong)), Name(RepeatCapability::kMalformed));
}

// A directory of entries, and the environment variables pointed at it for
// the test's length.
class TerminfoPlaces : public testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char pattern[] = "/tmp/terminfo-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      // Cleared as well as saved, so that the machine's own settings cannot answer for a test that
      // sets only some of the three.
      const char* value = getenv(name);
      saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
      unsetenv(name);
    }
  }

  void TearDown() override {
    for (const Saved& saved : saved_) {
      if (saved.set) {
        setenv(saved.name, saved.value.c_str(), 1);
      } else {
        unsetenv(saved.name);
      }
    }
    auto remove = [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); };
    // FTW_DEPTH visits what a directory holds before the directory itself, which remove needs to
    // find empty. FTW_PHYS keeps the walk from following symbolic links out of the tree.
    ASSERT_EQ(nftw(root_.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS), 0);
  }

  // Writes an entry as directory/subdirectory/name under the root.
  std::string Put(const std::string& directory, const std::string& subdirectory, const std::string& name,
                  const std::vector<uint8_t>& bytes) {
    std::string path = root_ + "/" + directory;
    // Failure is ignored because a second entry may go into a directory that already exists. One
    // level is made at a time, so the parent of a nested directory such as home/.terminfo has to
    // be there first.
    mkdir(path.c_str(), 0755);
    mkdir((path + "/" + subdirectory).c_str(), 0755);
    // The stream is a temporary, closed at the end of this statement, so the entry is on disk when
    // Put returns.
    std::ofstream(path + "/" + subdirectory + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The directory and not the file, ready to be put into TERMINFO or TERMINFO_DIRS.
    return path;
  }

  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::string root_;
  std::vector<Saved> saved_;
};

std::vector<uint8_t> WithoutRep() {
  EntryBuilder entry;
  entry.rep = nullptr;
  return entry.Build();
}

TEST_F(TerminfoPlaces, TerminfoFirstByFirstLetterOrItsHexadecimalCode) {
  const std::string terminfo = Put("own", "z", "zterm", EntryBuilder().Build());
  // 7a is the hexadecimal code of 'z'. The names differ so that each lookup can succeed through
  // one of the two layouts only.
  Put("own", "7a", "zhex", EntryBuilder().Build());
  setenv("TERMINFO", terminfo.c_str(), 1);
  EXPECT_EQ(Name(FindRepeatCapability("zterm")), Name(RepeatCapability::kEcma48));
  EXPECT_EQ(Name(FindRepeatCapability("zhex")), Name(RepeatCapability::kEcma48));
  EXPECT_EQ(Name(FindRepeatCapability("zmissing")), Name(RepeatCapability::kAbsent));
}

TEST_F(TerminfoPlaces, HomeBeforeTheListAndTheFirstFoundDecides) {
  const std::string home = root_ + "/home";
  mkdir(home.c_str(), 0755);
  // This zterm lacks rep while the listed one has it, so the answer tells which file was read.
  Put("home/.terminfo", "z", "zterm", WithoutRep());
  const std::string listed = Put("listed", "z", "zterm", EntryBuilder().Build());
  Put("listed", "z", "zonly", EntryBuilder().Build());
  const std::string broken = Put("broken", "z", "zbroken", {1, 2, 3});
  setenv("HOME", home.c_str(), 1);
  setenv("TERMINFO_DIRS", (broken + ":" + listed).c_str(), 1);
  EXPECT_EQ(Name(FindRepeatCapability("zterm")), Name(RepeatCapability::kAbsent)) << "~/.terminfo first";
  EXPECT_EQ(Name(FindRepeatCapability("zonly")), Name(RepeatCapability::kEcma48)) << "then each listed directory";
  // A good entry further down the list must not make up for the three-byte one found before it.
  Put("listed", "z", "zbroken", EntryBuilder().Build());
  EXPECT_EQ(Name(FindRepeatCapability("zbroken")), Name(RepeatCapability::kMalformed)) << "the first file decides";
}

TEST_F(TerminfoPlaces, AnEmptyListedDirectoryIsTheSystemsAndOddNamesFindNothing) {
  const std::string listed = Put("listed", "x", "xterm-256color", WithoutRep());
  // The leading colon makes the first element of the list empty. The two copies of xterm-256color
  // differ in rep: the system's declares it, the listed one does not.
  setenv("TERMINFO_DIRS", (":" + listed).c_str(), 1);
  EXPECT_EQ(Name(FindRepeatCapability("xterm-256color")), Name(RepeatCapability::kEcma48)) << "the system's first";
  setenv("TERMINFO", listed.c_str(), 1);
  EXPECT_EQ(Name(FindRepeatCapability("xterm-256color")), Name(RepeatCapability::kAbsent));
  for (const char* odd : {"", ".", "..", "x/../../x/xterm-256color", "/lib/terminfo/x/xterm"}) {
    SCOPED_TRACE(odd);
    EXPECT_EQ(Name(FindRepeatCapability(odd)), Name(RepeatCapability::kAbsent));
  }
  EXPECT_EQ(Name(FindRepeatCapability(nullptr)), Name(RepeatCapability::kAbsent));
  mkdir((listed + "/d").c_str(), 0755);
  // A directory where the entry should be: it is found, so the answer is malformed and not absent.
  mkdir((listed + "/d/dumb-directory").c_str(), 0755);
  EXPECT_EQ(Name(FindRepeatCapability("dumb-directory")), Name(RepeatCapability::kMalformed)) << "not a file";
}

extern "C" char** environ;

// Runs infocmp -1 -A directory name; false when it cannot be run or fails.
bool RunInfocmp(const std::string& directory, const std::string& name, std::string* output) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes its standard output into the pipe, and its error messages are dropped so that
  // they do not clutter the test's output.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // argv takes pointers to writable characters, so the arguments live in strings that last beyond
  // the spawn.
  std::string arguments[] = {"infocmp", "-1", "-A", directory, name};
  char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                  arguments[3].data(), arguments[4].data(), nullptr};
  pid_t child;
  const int spawned = posix_spawnp(&child, "infocmp", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closed before reading: while the parent holds a write end open, read would wait for more and
  // never report the end of the output.
  close(pipeEnds[1]);
  char buffer[4096];
  // The output is drained before waitpid, since a child blocked on a full pipe would never exit.
  for (ssize_t got; spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    output->append(buffer, static_cast<size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  // The order matters: child holds a process id only if the spawn succeeded, and status is
  // meaningful only once waitpid has returned that child.
  return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What infocmp, which reads through ncurses, says of rep in one entry.
RepeatCapability InfocmpSays(const std::string& directory, const std::string& name) {
  std::string output;
  // A failed run counts as malformed, so an entry infocmp refuses has to be refused by the parser
  // too.
  if (!RunInfocmp(directory, name, &output)) return RepeatCapability::kMalformed;
  const size_t at = output.find("\trep=");
  if (at == std::string::npos) return RepeatCapability::kAbsent;
  // Option -1 prints one capability a line, so the value runs from past the five characters of
  // "\trep=" to the newline, with the closing comma still on it. With the tab at 100 and the
  // newline at 126 it is 21 characters, the length of xterm's form below, where ESC is spelled \E.
  const std::string value = output.substr(at + 5, output.find('\n', at) - at - 5);
  return value == "%p1%c\\E[%p2%{1}%-%db," ? RepeatCapability::kEcma48 : RepeatCapability::kOther;
}

TEST(Terminfo, EveryInstalledEntryAsInfocmpReadsIt) {
  std::string version;
  // A trial run with -V in the place of a name, which prints the version and shows whether infocmp
  // can be run at all.
  if (!RunInfocmp("/", "-V", &version)) GTEST_SKIP() << "no infocmp (ncurses-bin)";
  int entries = 0;
  // Keeps the test from passing on nothing: with no directory opened, the loops below would
  // compare no entry and still succeed.
  int withEcma48 = 0;
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    DIR* top = opendir(directory);
    if (top == nullptr) continue;
    for (dirent* letter; (letter = readdir(top)) != nullptr;) {
      if (letter->d_name[0] == '.') continue;
      const std::string subdirectory = std::string(directory) + "/" + letter->d_name;
      DIR* inner = opendir(subdirectory.c_str());
      if (inner == nullptr) continue;
      for (dirent* entry; (entry = readdir(inner)) != nullptr;) {
        const std::string path = subdirectory + "/" + entry->d_name;
        struct stat status;
        // stat follows symbolic links, so an alias that links to another entry is compared under
        // its own name as well.
        if (entry->d_name[0] == '.' || stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        std::ifstream file(path, std::ios::binary);
        // The extra parentheses make this a vector and not the declaration of a function. The
        // iterators read the bytes raw, without skipping any that look like white space.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const RepeatCapability parsed = Parse(bytes);
        EXPECT_EQ(Name(parsed), Name(InfocmpSays(directory, entry->d_name))) << path;
        ++entries;
        if (parsed == RepeatCapability::kEcma48) ++withEcma48;
      }
      closedir(inner);
    }
    closedir(top);
  }
  // ncurses-base alone has xterm's entries, which declare rep.
  EXPECT_GT(withEcma48, 0);
  printf("%d entries compared, %d with xterm's rep\n", entries, withEcma48);
}

}  // namespace
