#include "setup/console/line_editor.h"

namespace {

// clang-format off
constexpr uint8_t kCtrlA     = 1;   // erase the whole line
constexpr uint8_t kCtrlD     = 4;   // re-type one older character
constexpr uint8_t kCtrlF     = 6;   // re-type the rest of the older line
constexpr uint8_t kBackspace = 8;   // erase one character
constexpr uint8_t kEnter     = 13;  // end the line
constexpr uint8_t kCtrlS     = 19;  // erase one character
constexpr uint8_t kEscape    = 27;  // erase the whole line
// clang-format on

constexpr uint8_t kFirstTypable = 32;

// Re-types the older character just beyond the line, if it is one that could
// have been typed; false when there is none.
bool RetypeOne(const uint8_t* line, uint8_t* length) {
  if (*length >= kLineCapacity || line[*length] < kFirstTypable) return false;
  ++*length;
  return true;
}

}  // namespace

bool ApplyEditKey(uint8_t* line, uint8_t* length, uint8_t character) {
  switch (character) {
    case kBackspace:
    case kCtrlS:
      if (*length > 0) --*length;
      return false;
    case kEscape:
    case kCtrlA:
      *length = 0;
      return false;
    case kCtrlD:
      RetypeOne(line, length);
      return false;
    case kCtrlF:
      while (RetypeOne(line, length)) {
      }
      return false;
    case kEnter:
      line[*length] = '\r';
      line[*length + 1] = '\n';
      return true;
    default:
      if (character >= kFirstTypable && *length < kLineCapacity) line[(*length)++] = character;
      return false;
  }
}
