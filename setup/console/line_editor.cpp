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

EditStep ApplyEditKey(uint8_t* line, uint8_t* length, uint8_t character) {
  EditStep step = {0, 0, false};
  switch (character) {
    case kBackspace:
    case kCtrlS:
      step.erased = *length > 0 ? 1 : 0;
      break;
    case kEscape:
    case kCtrlA:
      step.erased = *length;
      break;
    case kCtrlD:
      step.added = RetypeOne(line, length) ? 1 : 0;
      return step;
    case kCtrlF:
      while (RetypeOne(line, length)) ++step.added;
      return step;
    case kEnter:
      line[*length] = '\r';
      line[*length + 1] = '\n';
      step.ended = true;
      return step;
    default:
      if (character >= kFirstTypable && *length < kLineCapacity) {
        line[(*length)++] = character;
        step.added = 1;
      }
      return step;
  }
  *length = static_cast<uint8_t>(*length - step.erased);
  return step;
}
