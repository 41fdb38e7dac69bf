// Byte and text helpers of the setup core, which links no C library on DOS.
// Text is a counted text as the console and the record hold it: a length and
// single-byte characters with no terminator.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint8_t kTextCapacity = 255;

struct Text {
  uint8_t length;
  uint8_t chars[kTextCapacity];
};

void CopyBytes(void* to, const void* from, size_t count);
void FillBytes(void* to, uint8_t value, size_t count);
size_t TextLength(const char* zeroTerminated);

// count - 1 copies of character: count counts the bytes of the counted text,
// its length byte included. count must lie between 1 and 82.
Text RepeatChar(uint8_t count, uint8_t character);

// "a" to "z" become capitals; every other byte, those above 127 included,
// stays as it is.
Text UpperCaseText(const Text& text);

// Upper case of one byte, by the same rule.
uint8_t UpperCaseChar(uint8_t character);
