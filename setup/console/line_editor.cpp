#include "setup/console/line_editor.h"

namespace {

// clang-format off
constexpr uint8_t kCtrlA     = 1;   // erase the whole line
constexpr uint8_t kCtrlD     = 4;   // re-type one buffered character
constexpr uint8_t kCtrlF     = 6;   // re-type the rest of the buffered line
constexpr uint8_t kBackspace = 8;   // erase one character
constexpr uint8_t kEnter     = 13;  // end the line
constexpr uint8_t kCtrlS     = 19;  // erase one character
constexpr uint8_t kEscape    = 27;  // erase the whole line
// clang-format on

constexpr uint8_t kFirstTypable = 32;

void EraseLast(TextConsole* console, uint8_t* length) {
  if (*length == 0) return;
  --*length;
  WriteChar(console, kBackspace);
  WriteChar(console, ' ');
  WriteChar(console, kBackspace);
}

void Append(TextConsole* console, uint8_t* length, uint8_t character) {
  console->line[(*length)++] = character;
  WriteChar(console, character);
}

// Re-types the buffered character at the end of the input, if it is one that
// could have been typed; false when there is none.
bool RetypeOne(TextConsole* console, uint8_t* length) {
  if (*length >= kLineCapacity) return false;
  const uint8_t buffered = console->line[*length];
  if (buffered < kFirstTypable) return false;
  Append(console, length, buffered);
  return true;
}

}  // namespace

bool ApplyEditKey(TextConsole* console, uint8_t* length, uint8_t character) {
  switch (character) {
    case kBackspace:
    case kCtrlS:
      EraseLast(console, length);
      return false;
    case kEscape:
    case kCtrlA:
      while (*length > 0) EraseLast(console, length);
      return false;
    case kCtrlD:
      RetypeOne(console, length);
      return false;
    case kCtrlF:
      while (RetypeOne(console, length)) {
      }
      return false;
    case kEnter:
      console->line[*length] = '\r';
      console->line[*length + 1] = '\n';
      console->lineCount = static_cast<uint8_t>(*length + 2);
      console->readPosition = 0;
      EndLine(console);
      return true;
    default:
      if (character >= kFirstTypable && *length < kLineCapacity) Append(console, length, character);
      return false;
  }
}

bool EditLine(TextConsole* console) {
  console->lineCount = 0;
  console->readPosition = 0;
  uint8_t length = 0;
  Keystroke key = 0;
  while (ReadKeystroke(console, &key)) {
    if (ApplyEditKey(console, &length, KeystrokeCharacter(key))) return true;
  }
  return false;
}
