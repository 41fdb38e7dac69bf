// The scanner of the terminal's answers to the cursor colour and the device
// attributes, as a pure function from input bytes to the answers found.
#include "platform/posix/terminal/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each answer found, as "colour <text>" or "attributes".
std::vector<std::string> Scan(const std::vector<std::string>& reads) {
  // One scanner serves all the reads, so an answer cut at the end of one read goes on in the next.
  // It starts zeroed for each call, so no case sees what an earlier one left behind.
  AnswerScanner scanner = {};
  std::vector<std::string> found;
  for (const std::string& bytes : reads) {
    for (char byte : bytes) {
      const TerminalAnswer answer = ScanAnswerByte(&scanner, static_cast<uint8_t>(byte));
      // The text is copied out before the next byte goes in, as the same scanner may go on to
      // collect another colour.
      if (answer == TerminalAnswer::kCursorColour) found.push_back(std::string("colour ") + scanner.colour);
      if (answer == TerminalAnswer::kDeviceAttributes) found.emplace_back("attributes");
    }
  }
  return found;
}

// A row of the tables below. The answers must match in number and order, so an empty `found` means
// that no byte may complete one.
struct Case {
  const char* what;
  // Fed in order to one scanner; where one string ends, a read ends.
  std::vector<std::string> reads;
  std::vector<std::string> found;
};

// The colour is expected back just as sent: one to four digits a channel, neither padded nor
// scaled, capitals kept, the terminator left off. In the last row a lone ESC ends the first read,
// and the ESC after it must still open the answer.
TEST(TerminalAnswers, FindsTheColourAndTheAttributes) {
  // clang-format off
  const Case cases[] = {
      {"four digits, ST",            {"\x1b]12;rgb:ffff/0000/8080\x1b\\"}, {"colour rgb:ffff/0000/8080"}},
      {"four digits, BEL",           {"\x1b]12;rgb:aaaa/bbbb/cccc\x07"},   {"colour rgb:aaaa/bbbb/cccc"}},
      {"one digit",                  {"\x1b]12;rgb:f/0/a\x1b\\"},          {"colour rgb:f/0/a"}},
      {"two digits",                 {"\x1b]12;rgb:ff/00/aa\x07"},         {"colour rgb:ff/00/aa"}},
      {"three digits",               {"\x1b]12;rgb:fff/000/aaa\x1b\\"},    {"colour rgb:fff/000/aaa"}},
      {"mixed lengths, capitals",    {"\x1b]12;rgb:F/00/AbC\x1b\\"},       {"colour rgb:F/00/AbC"}},
      {"split across reads",         {"\x1b]1", "2;rgb:00", "00/0000/0000\x1b", "\\"}, {"colour rgb:0000/0000/0000"}},
      {"attributes",                 {"\x1b[?64;1;2;6;9;15;18;21;22c"},   {"attributes"}},
      {"attributes, split",          {"\x1b[", "?6", "2c"},               {"attributes"}},
      {"colour, then attributes",    {"\x1b]12;rgb:1/2/3\x1b\\\x1b[?1;2c"}, {"colour rgb:1/2/3", "attributes"}},
      {"among typed keys",           {"a\x1b[A\x1b", "\x1b]12;rgb:1/2/3\x07" "y\x1b[?6c" "z"},
                                     {"colour rgb:1/2/3", "attributes"}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Scan(c.reads), c.found) << c.what;
}

TEST(TerminalAnswers, PassesOverWhatIsNoAnswer) {
  // clang-format off
  const Case cases[] = {
      {"five digits",                {"\x1b]12;rgb:fffff/0/0\x1b\\"},      {}},
      {"two channels",               {"\x1b]12;rgb:ff/00\x1b\\"},          {}},
      {"four channels",              {"\x1b]12;rgb:f/f/f/f\x1b\\"},        {}},
      {"not hex",                    {"\x1b]12;rgb:fg/00/00\x1b\\"},       {}},
      {"a hash colour",              {"\x1b]12;#aaaaaa\x1b\\"},            {}},
      {"a colour name",              {"\x1b]12;black\x07"},                {}},
      {"the question echoed",        {"\x1b]12;?\x1b\\"},                  {}},
      {"empty",                      {"\x1b]12;\x07"},                     {}},
      {"overlong",                   {"\x1b]12;rgb:1/2/3" + std::string(300, '4') + "\x1b\\"}, {}},
      {"another colour",             {"\x1b]11;rgb:0000/0000/0000\x1b\\"}, {}},
      {"another number",             {"\x1b]120;rgb:0/0/0\x1b\\" "\x1b]112\x1b\\"}, {}},
      {"cut short by ESC",           {"\x1b]12;rgb:1/2/3\x1b[A"},          {}},
      {"secondary attributes",       {"\x1b[>41;390;0c"},                  {}},
      {"a sequence ending in c",     {"\x1b[c" "\x1b[1c"},                 {}},
      {"a private report",           {"\x1b[?1049;2$y"},                   {}},
      {"typed text",                 {"rgb:1/2/3\x07" "?1c"},              {}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Scan(c.reads), c.found) << c.what;
}

// A colour answer cut short does not keep the one after it from counting.
TEST(TerminalAnswers, AnAnswerAfterACutOneCounts) {
  // The second ESC arrives in the middle of a channel; it must drop 1/2 and open the new answer.
  EXPECT_EQ(Scan({"\x1b]12;rgb:1/2", "\x1b]12;rgb:4/5/6\x1b\\"}), std::vector<std::string>{"colour rgb:4/5/6"});
  // Here the cut answer is also overlong and never terminated, so the scanner must still notice an
  // ESC after giving up on the text.
  EXPECT_EQ(Scan({"\x1b]12;" + std::string(300, 'x'), "\x1b]12;rgb:4/5/6\x07"}),
            std::vector<std::string>{"colour rgb:4/5/6"});
}

}  // namespace
