/*
 * Pins down the layout of the 156-byte record and the helpers that read and write it. The default
 * record is compared at literal offsets, and each number field is then written into a patterned
 * record whose other bytes must stay equal to a copy taken before. The remaining tests cover the
 * limits of counted strings, the two format marks and two text helpers.
 */
#include <gtest/gtest.h>

#include "setup_test_support.h"

namespace {

TEST(DefaultConfig, HoldsTheExactBytesOfADefaultFile) {
  const std::vector<uint8_t> bytes = Bytes(DefaultRecord());
  ASSERT_EQ(bytes.size(), 156u);
  struct Expected {
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // The offsets are plain numbers, so a field constant that moved cannot move the expectation with
  // it. A directory takes 26 bytes, a length byte and 25 characters, which is why the one at 27 is
  // followed by the next at 53. Words lie low byte first: F0 55 is 0x55F0, or 22000, and 25 3E is
  // 15909.
  const std::vector<Expected> expected = {
      {0, {8, 'C', ':', '\\', 'W', 'O', 'W', 'I', 'I'}},
      {26, {0x00}},
      {27, {8, 'C', ':', '\\', 'W', 'O', 'W', 'I', 'I'}},
      {53, {6, 'C', ':', '\\', 'D', 'M', 'P'}},
      {79, {0xF0, 0x55}},
      {81, {0x25, 0x3E}},
      {83, {0x00, 0x05, 0x01}},
      {86, {0xF0, 0x55}},
      {125, {6, 'C', ':', '\\', 'P', 'M', 'P'}},
      {151, {0x02, 0x00, 0x01, 0x00}},
      {155, {0x00}},
  };
  for (const Expected& e : expected) {
    // Only the listed bytes are compared; those behind the text of a string, such as 9 to 25, are
    // left open here.
    for (size_t i = 0; i < e.bytes.size(); ++i) EXPECT_EQ(bytes[e.offset + i], e.bytes[i]) << "offset " << e.offset + i;
  }
  EXPECT_TRUE(FormatIsCurrent(DefaultRecord()));
}

// Each field written into a patterned record changes its own bytes only.
TEST(ConfigRecord, FieldsLieAtTheirOffsetsAndTouchNoNeighbour) {
  struct Field {
    const char* name;
    size_t offset;
    int width;  // 1 byte or 2 (word, least significant byte first)
  };
  const Field fields[] = {
      {"player", kPlayerOffset, 1},
      {"externalSampleRate", kExternalSampleRateOffset, 2},
      {"internalSampleRate", kInternalSampleRateOffset, 2},
      {"soundBoard", kSoundBoardOffset, 1},
      {"irqNumber", kIrqNumberOffset, 1},
      {"dmaChannel", kDmaChannelOffset, 1},
      {"dmaBufferSize", kDmaBufferSizeOffset, 2},
      {"formatMajor", kFormatMajorOffset, 2},
      {"formatMinor", kFormatMinorOffset, 2},
      {"surroundSound", kSurroundSoundOffset, 1},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    const ConfigRecord before = PatternedRecord();
    ConfigRecord after = before;
    if (f.width == 1) {
      WriteByteField(&after, f.offset, 0xA5);
      EXPECT_EQ(ReadByteField(after, f.offset), 0xA5);
    } else {
      // The two halves of 0xBEEF differ, so swapped bytes would show: EF must come first and BE
      // second.
      WriteWordField(&after, f.offset, 0xBEEF);
      EXPECT_EQ(ReadWordField(after, f.offset), 0xBEEF);
      EXPECT_EQ(after.bytes[f.offset], 0xEF);
      EXPECT_EQ(after.bytes[f.offset + 1], 0xBE);
    }
    ExpectUnchangedOutside(before, after, f.offset, static_cast<size_t>(f.width));
  }
}

TEST(ConfigRecord, CountedStringKeepsTheBytesAfterItsText) {
  ConfigRecord record = PatternedRecord();
  const ConfigRecord before = record;
  const uint8_t text[] = {'D', ':', '\\'};
  WriteCountedString(&record, kDmpDirectoryOffset, text, 3);
  EXPECT_EQ(record.bytes[kDmpDirectoryOffset], 3);
  EXPECT_EQ(DirectoryText(record, kDmpDirectoryOffset), "D:\\");
  // The width of 4 is the length byte plus three characters. The other 22 bytes of the field count
  // as outside and must survive the shorter text.
  ExpectUnchangedOutside(before, record, kDmpDirectoryOffset, 4);
}

TEST(ConfigRecord, LengthByteAboveCapacityReadsOnlyTheFieldsOwnCharacters) {
  ConfigRecord record = DefaultRecord();
  record.bytes[kDmpDirectoryOffset] = 200;
  // The length is cut to the 25 characters the field can hold. Taken as it stands, 200 would reach
  // from offset 54 to 253, through the fields behind it and past the end of the record.
  EXPECT_EQ(ReadCountedString(record, kDmpDirectoryOffset).length, 25);
}

TEST(FormatIsCurrent, ComparesBothMarksAsWholeWords) {
  struct Case {
    uint16_t major, minor;
    bool current;
  };
  // 258 is 0x0102 and 257 is 0x0101, so a comparison of low bytes alone would accept them as 2 and
  // 1. The pair 1, 2 catches marks that are swapped.
  const Case cases[] = {{2, 1, true},    {2, 0, false}, {1, 1, false}, {258, 1, false},
                        {2, 257, false}, {0, 0, false}, {1, 2, false}};
  for (const Case& c : cases) {
    ConfigRecord record = DefaultRecord();
    WriteWordField(&record, kFormatMajorOffset, c.major);
    WriteWordField(&record, kFormatMinorOffset, c.minor);
    EXPECT_EQ(FormatIsCurrent(record), c.current) << c.major << "." << c.minor;
  }
}

TEST(TextHelpers, RepeatCharCountsTheLengthByte) {
  EXPECT_EQ(RepeatChar(1, 205).length, 0);
  // The count includes the length byte: 81 gives 80 characters, the width of a screen row, and 1
  // gives an empty text.
  const Text rule = RepeatChar(81, 205);
  ASSERT_EQ(rule.length, 80);
  for (uint8_t i = 0; i < rule.length; ++i) EXPECT_EQ(rule.chars[i], 205);
  EXPECT_EQ(RepeatChar(82, 'x').length, 81);
}

TEST(TextHelpers, UpperCaseChangesOnlyLatinSmallLetters) {
  // The characters just outside both letter ranges are here, ` and { around a to z, @ and [ around
  // A to Z, so a limit that is off by one shows. Bytes above 0x7F must pass through as they are.
  const std::string in = "az{`@[AZ09 \\\x81\xE1\xFF";
  const std::string out = "AZ{`@[AZ09 \\\x81\xE1\xFF";
  EXPECT_EQ(StringOf(UpperCaseText(TextOf(in))), out);
}

}  // namespace
