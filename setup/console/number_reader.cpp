#include "setup/console/number_reader.h"

namespace {

int HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Magnitude of hexadecimal digits; false on a non-digit, none, or overflow.
bool ParseHexMagnitude(const uint8_t* chars, uint8_t count, uint32_t* magnitude) {
  if (count == 0) return false;
  uint32_t value = 0;
  for (uint8_t i = 0; i < count; ++i) {
    const int digit = HexDigitValue(chars[i]);
    if (digit < 0 || value > 0x0FFFFFFFu) return false;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  *magnitude = value;
  return true;
}

// Magnitude of decimal digits; false on a non-digit, none, or 2^31 and more.
bool ParseDecimalMagnitude(const uint8_t* chars, uint8_t count, uint32_t* magnitude) {
  if (count == 0) return false;
  constexpr uint32_t kLimit = 0x7FFFFFFFu;
  uint32_t value = 0;
  for (uint8_t i = 0; i < count; ++i) {
    if (chars[i] < '0' || chars[i] > '9') return false;
    const uint32_t digit = static_cast<uint32_t>(chars[i] - '0');
    if (value > (kLimit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *magnitude = value;
  return true;
}

}  // namespace

int32_t ParseNumber(const uint8_t* chars, uint8_t count) {
  uint8_t at = 0;
  bool negative = false;
  if (at < count && (chars[at] == '+' || chars[at] == '-')) {
    negative = chars[at] == '-';
    ++at;
  }
  uint32_t magnitude = 0;
  const bool parsed = (at < count && chars[at] == '$')
                          ? ParseHexMagnitude(chars + at + 1, static_cast<uint8_t>(count - at - 1), &magnitude)
                          : ParseDecimalMagnitude(chars + at, static_cast<uint8_t>(count - at), &magnitude);
  if (!parsed) return 0;
  // Two's-complement wrap, done in unsigned arithmetic.
  const uint32_t bits = negative ? 0u - magnitude : magnitude;
  return static_cast<int32_t>(bits);
}
