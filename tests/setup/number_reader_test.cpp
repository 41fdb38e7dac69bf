#include <gtest/gtest.h>

#include <string>

#include "setup/console/number_reader.h"

namespace {

int32_t Parse(const std::string& s) {
  return ParseNumber(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint8_t>(s.size()));
}

TEST(ParseNumber, TakesSignedDecimalAndDollarHexadecimal) {
  struct Case {
    const char* input;
    int32_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {"22000", 22000},
      {"+15", 15},
      {"-1", -1},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"$10", 16},
      {"$ff", 255},
      {"$FF", 255},
      {"$aBc", 0xABC},
      {"-$10", -16},
      {"+$10", 16},
      {"$7FFFFFFF", 0x7FFFFFFF},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$00000000000000010", 16},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.input), c.value) << c.input;
}

TEST(ParseNumber, GivesZeroForAnythingMalformedOrTooLarge) {
  const char* const cases[] = {
      "",    "+",   "-",   "$",    "-$",  "22k",        "k22",         "1.5",         "1e3",        "$G",         "$1G",
      "12-", "--1", "+-1", "0x10", "$-1", "2147483648", "-2147483648", "99999999999", "$100000000", "$FFFFFFFFF",
  };
  for (const char* c : cases) EXPECT_EQ(Parse(c), 0) << '"' << c << '"';
}

}  // namespace
