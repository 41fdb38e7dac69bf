/*
 * Draws the menu from a record onto the fake screen and reads back characters, colours and the
 * cursor. ExpectText and the tables count rows and columns from 1, while Row, TrimmedRow and the
 * cursor count from 0, so screen row 22 is index 21. Most tests change one or a few fields of the
 * default record and check that the affected row is right and that the rows around it have not
 * moved.
 */
#include <gtest/gtest.h>

#include "setup/menu.h"
#include "setup_test_support.h"

namespace {

// clang-format off
constexpr TextAttribute kYellow       = 0x0E;
constexpr TextAttribute kLightRed     = 0x0C;
constexpr TextAttribute kRed          = 0x04;
constexpr TextAttribute kWhite        = 0x0F;
// The blink bit 0x80 over colour 3.
constexpr TextAttribute kBlinkingCyan = 0x83;
constexpr TextAttribute kMagenta      = 0x05;
constexpr TextAttribute kLightBlue    = 0x09;
// clang-format on

class MenuTest : public ConsoleTest {
 protected:
  void Draw(const ConfigRecord& record) { DrawMenu(&console, record); }
  // Checks text at a 1-based row and column, every cell in the attribute.
  void ExpectText(int row, int column, const std::string& text, TextAttribute attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      const Cell& cell = screen().cells[row - 1][column - 1 + static_cast<int>(i)];
      // The cast is needed for codes above 127: where char is signed, '\xCD' is negative and would
      // never equal the cell's 205.
      EXPECT_EQ(cell.character, static_cast<uint8_t>(text[i])) << "row " << row << " col " << column + i;
      EXPECT_EQ(cell.attribute, attribute) << "row " << row << " col " << column + i;
    }
  }
};

// One item row: blinking key, yellow label, magenta value and trailing blanks.
struct ItemRow {
  int row;
  std::string key, label, value;
  // The number is fixed for the row and does not pad the value to a width: row 10 has 22 blanks
  // after C:\PMP and also after a directory of 25 characters.
  int blanks;
};

const ItemRow kDefaultRows[] = {
    {8, "1", ") Player to use: ", "WowII Player", 0},
    {9, "2", ") DMP Directory: ", "C:\\DMP", 24},
    {10, "3", ") PMP File Directory: ", "C:\\PMP", 22},
    {11, "4", ") WowII Directory: ", "C:\\WOWII", 22},
    {12, "5", ") MOD File Directory: ", "C:\\WOWII", 22},
    {13, "6", ") External Player Sampling Rate: ", "22000", 18},
    {14, "7", ") Internal Player Sampling Rate: ", "15909", 18},
    {15, "8", ") DMA Buffer Size (For WowII Only): ", "22000", 5},
    {16, "9", ") Sound Board: ", "SoundBlaster", 0},
    {17, "A", ") IRQ Number: ", "5", 5},
    {18, "B", ") DMA Channel: ", "1", 5},
    {19, "C", ") Surround Sound (DMP v2.71+ Only): ", "No", 0},
};

TEST_F(MenuTest, DefaultRecordDrawsEveryRowInItsColours) {
  Draw(DefaultRecord());
  ExpectText(1, 1, std::string(28, ' '), kYellow);
  ExpectText(1, 29, "TuneYard Config v2.1", kYellow);
  // 28 blanks and the 20 characters of the title.
  EXPECT_EQ(TrimmedRow(0).size(), 48u);
  EXPECT_EQ(Row(1).substr(0, 23), std::string(23, ' '));
  EXPECT_NE(screen().cells[1][23].character, ' ');
  EXPECT_EQ(screen().cells[1][23].attribute, kLightRed);
  // Rows 2 and 3 are checked for indent, colour and length, not for their wording. At 80
  // characters a row would wrap by itself and could push everything below it down.
  EXPECT_LT(TrimmedRow(1).size(), 80u);
  EXPECT_EQ(Row(2).substr(0, 29), std::string(29, ' '));
  EXPECT_EQ(screen().cells[2][29].attribute, kRed);
  EXPECT_LT(TrimmedRow(2).size(), 80u);
  ExpectText(5, 1, std::string(80, '\xCD'), kWhite);
  for (int empty : {4, 6, 7, 21, 23, 24, 25}) EXPECT_EQ(TrimmedRow(empty - 1), "") << "row " << empty;

  for (const ItemRow& item : kDefaultRows) {
    SCOPED_TRACE(item.row);
    ExpectText(item.row, 1, item.key, kBlinkingCyan);
    ExpectText(item.row, 2, item.label, kYellow);
    // The key takes column 1 and the label starts in column 2. On row 9 the label has 17
    // characters, so the value starts in column 19.
    const int valueColumn = 2 + static_cast<int>(item.label.size());
    ExpectText(item.row, valueColumn, item.value + std::string(item.blanks, ' '), kMagenta);
    // This compares the entire row without its trailing blanks, so stray text behind the value
    // would show as well.
    EXPECT_EQ(TrimmedRow(item.row - 1), item.key + item.label + item.value);
  }
  ExpectText(20, 1, "Escape", kBlinkingCyan);
  ExpectText(20, 7, ") Exit Setup", kYellow);
  ExpectText(22, 1, "Your selection: ", kLightBlue);
  EXPECT_EQ(screen().cursorRow, 21);
  // Index 16 lies directly behind the 16 characters of the prompt, where the user's key is to
  // appear.
  EXPECT_EQ(screen().cursorColumn, 16);
  EXPECT_EQ(console.attribute, kLightBlue);
}

TEST_F(MenuTest, NamesEveryPlayerBoardAndSurroundValue) {
  struct Case {
    size_t offset;
    uint8_t value;
    int row;
    // Trailing blanks count: "DMP Player  " demands blank cells up to the 12 characters that
    // "WowII Player" takes.
    std::string shown;
  };
  const Case cases[] = {
      {kPlayerOffset, 1, 8, "DMP Player  "},
      {kPlayerOffset, 2, 8, "PMP Player  "},
      {kSoundBoardOffset, 1, 16, "SoundBlaster Pro"},
      {kSoundBoardOffset, 2, 16, "SoundBlaster 16"},
      {kSoundBoardOffset, 3, 16, "Pro Audio Spectrum"},
      {kSoundBoardOffset, 4, 16, "Pro Audio Spectrum 16"},
      {kSoundBoardOffset, 5, 16, "PC Speaker"},
      {kSurroundSoundOffset, 1, 19, "Yes"},
  };
  // Value 0 of each field is not listed, because the default record holds it and the test above
  // checks those rows.
  for (const Case& c : cases) {
    ConfigRecord record = DefaultRecord();
    WriteByteField(&record, c.offset, c.value);
    Draw(record);
    const std::string row = Row(c.row - 1);
    // The value starts two characters behind the first colon and blank, which in these rows stand
    // at the end of the label.
    EXPECT_EQ(row.substr(row.find(": ") + 2, c.shown.size()), c.shown) << int(c.value);
  }
}

TEST_F(MenuTest, OutOfRangeEnumerationsShowNothingAndKeepEveryRowInPlace) {
  struct Case {
    size_t offset;
    uint8_t value;
    int row;
    std::string line;
  };
  const Case cases[] = {
      {kPlayerOffset, 3, 8, "1) Player to use:"},
      {kPlayerOffset, 255, 8, "1) Player to use:"},
      {kSoundBoardOffset, 6, 16, "9) Sound Board:"},
      {kSurroundSoundOffset, 2, 19, "C) Surround Sound (DMP v2.71+ Only):"},
  };
  for (const Case& c : cases) {
    ConfigRecord record = DefaultRecord();
    WriteByteField(&record, c.offset, c.value);
    // Each case draws over the screen of the case before, so text left from an earlier drawing
    // would show up in the comparisons.
    Draw(record);
    EXPECT_EQ(TrimmedRow(c.row - 1), c.line);
    // A value without a name must still end its row. If it did not, this row and the Escape row
    // would move up.
    EXPECT_EQ(TrimmedRow(8), "2) DMP Directory: C:\\DMP");
    ExpectText(20, 1, "Escape", kBlinkingCyan);
    EXPECT_EQ(screen().cursorRow, 21);
  }
}

TEST_F(MenuTest, NumbersShowUnsignedAtTheirLimits) {
  ConfigRecord record = DefaultRecord();
  // Read as a signed word, this would show as -1.
  WriteWordField(&record, kExternalSampleRateOffset, 65535);
  WriteWordField(&record, kInternalSampleRateOffset, 0);
  WriteByteField(&record, kIrqNumberOffset, 255);
  Draw(record);
  EXPECT_EQ(TrimmedRow(12), "6) External Player Sampling Rate: 65535");
  EXPECT_EQ(TrimmedRow(13), "7) Internal Player Sampling Rate: 0");
  EXPECT_EQ(TrimmedRow(16), "A) IRQ Number: 255");
}

TEST_F(MenuTest, LongestDirectoriesEndInColumn48AndTheirBlanksInColumn70) {
  ConfigRecord record = DefaultRecord();
  const std::string full(25, 'D');
  for (size_t offset : {kDmpDirectoryOffset, kPmpDirectoryOffset, kWowiiDirectoryOffset, kModFileDirectoryOffset})
    WriteCountedString(&record, offset, reinterpret_cast<const uint8_t*>(full.data()), 25);
  Draw(record);
  // The labels of rows 10 and 12 have 22 characters, so a directory starts in column 24 and, with
  // 25 characters, ends in 48. The 22 blanks then fill columns 49 to 70.
  for (int row : {10, 12}) {
    ExpectText(row, 24, full, kMagenta);
    ExpectText(row, 49, std::string(22, ' '), kMagenta);
    // Index 70 is column 71, the first one behind the blanks.
    EXPECT_NE(screen().cells[row - 1][70].attribute, kMagenta);
  }
  EXPECT_EQ(screen().cursorRow, 21);
}

TEST_F(MenuTest, EmptyDirectoryIsFollowedDirectlyByItsBlanks) {
  ConfigRecord record = DefaultRecord();
  // Null is passed together with length 0, so this relies on the write not reading from the
  // pointer.
  WriteCountedString(&record, kDmpDirectoryOffset, nullptr, 0);
  Draw(record);
  ExpectText(9, 19, std::string(24, ' '), kMagenta);
}

// A damaged length byte shows the field's own 25 characters and nothing of
// the fields after it; any byte of the text is drawn as its glyph.
TEST_F(MenuTest, DamagedDirectoryShowsOnlyItsOwnField) {
  ConfigRecord record = DefaultRecord();
  record.bytes[kDmpDirectoryOffset] = 255;
  // Gives the letters b to z. All 25 places are filled because the length byte of 255 brings the
  // whole field into view, not just the six characters of the default text.
  for (int i = 1; i <= 25; ++i) record.bytes[kDmpDirectoryOffset + i] = static_cast<uint8_t>('a' + i % 26);
  record.bytes[kDmpDirectoryOffset + 1] = 27;  // ESC
  Draw(record);
  const std::string row = Row(8);
  // Index 18 is column 19, where the value of this row starts.
  EXPECT_EQ(row.substr(18, 25), std::string(reinterpret_cast<const char*>(&record.bytes[kDmpDirectoryOffset + 1]), 25));
  EXPECT_EQ(TrimmedRow(9), "3) PMP File Directory: C:\\PMP");
}

TEST_F(MenuTest, CharacterWrittenAfterTheMenuLandsBehindThePrompt) {
  Draw(DefaultRecord());
  WriteChar(&console, 'x');
  // The menu leaves both cursor and colour ready, so a caller can echo the chosen key without
  // placing it first.
  EXPECT_EQ(screen().cells[21][16], (Cell{'x', kLightBlue}));
  EndLine(&console);
  EndLine(&console);
  EXPECT_EQ(screen().cursorRow, 23);
}

}  // namespace
