#include "setup/text.h"

void CopyBytes(void* to, const void* from, size_t count) {
  uint8_t* out = static_cast<uint8_t*>(to);
  const uint8_t* in = static_cast<const uint8_t*>(from);
  for (size_t i = 0; i < count; ++i) out[i] = in[i];
}

void FillBytes(void* to, uint8_t value, size_t count) {
  uint8_t* out = static_cast<uint8_t*>(to);
  for (size_t i = 0; i < count; ++i) out[i] = value;
}

size_t TextLength(const char* zeroTerminated) {
  size_t length = 0;
  while (zeroTerminated[length] != '\0') ++length;
  return length;
}

Text RepeatChar(uint8_t count, uint8_t character) {
  Text text;
  text.length = count == 0 ? 0 : static_cast<uint8_t>(count - 1);
  FillBytes(text.chars, character, text.length);
  return text;
}

uint8_t UpperCaseChar(uint8_t character) {
  return (character >= 'a' && character <= 'z') ? static_cast<uint8_t>(character - 'a' + 'A') : character;
}

Text UpperCaseText(const Text& text) {
  Text upper;
  upper.length = text.length;
  for (uint8_t i = 0; i < text.length; ++i) upper.chars[i] = UpperCaseChar(text.chars[i]);
  return upper;
}
