// Helpers shared by the setup core tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/setup_fake_platform.h"
#include "setup/config_record.h"
#include "setup/console/text_console.h"

// Each test starts on a fresh fake platform and a console started on it.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::ResetPlatform();
    StartConsole(&console);
  }
  const Screen& screen() const { return console.screen; }
  std::string Row(int row) const { return fake::RowText(console.screen, row); }
  // Text of a row with its trailing blanks removed.
  std::string TrimmedRow(int row) const {
    std::string text = Row(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  TextConsole console{};
};

inline ConfigRecord DefaultRecord() {
  ConfigRecord record;
  DefaultConfig(&record);
  return record;
}

inline std::vector<uint8_t> Bytes(const ConfigRecord& record) {
  return std::vector<uint8_t>(record.bytes, record.bytes + kConfigRecordSize);
}

// A record whose every byte differs from its neighbours, with current marks.
inline ConfigRecord PatternedRecord() {
  ConfigRecord record;
  for (size_t i = 0; i < kConfigRecordSize; ++i) record.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  WriteWordField(&record, kFormatMajorOffset, 2);
  WriteWordField(&record, kFormatMinorOffset, 1);
  return record;
}

inline Text TextOf(const std::string& s) {
  Text text{};
  text.length = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) text.chars[i] = static_cast<uint8_t>(s[i]);
  return text;
}

// The text of a directory field of the record.
inline std::string DirectoryText(const ConfigRecord& record, size_t offset) {
  const CountedString field = ReadCountedString(record, offset);
  return std::string(reinterpret_cast<const char*>(field.chars), field.length);
}

inline std::string StringOf(const Text& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// Every byte outside [offset, offset + width) is as it was.
inline void ExpectUnchangedOutside(const ConfigRecord& before, const ConfigRecord& after, size_t offset, size_t width) {
  for (size_t i = 0; i < kConfigRecordSize; ++i) {
    if (i >= offset && i < offset + width) continue;
    EXPECT_EQ(after.bytes[i], before.bytes[i]) << "byte " << i;
  }
}
