// Finds, byte by byte in the input, the terminal's answers to the two
// questions asked before full screen is entered: its cursor colour (OSC 12 ;
// rgb:R/G/B, ended by ST or BEL) and its primary device attributes (CSI ? ...
// c), which every terminal answers, and after the colour if it answers that.
// Every other byte (typed keys, other reports) is passed over; the key decoder
// drops the answers themselves. Pure.
#pragma once

#include <stddef.h>
#include <stdint.h>

// "rgb:" and three channels of one to four hex digits apart by slashes, and
// the NUL: the longest colour kept.
constexpr size_t kColourTextSize = 4 + 3 * 4 + 2 + 1;

enum class TerminalAnswer : uint8_t { kNone, kCursorColour, kDeviceAttributes };

enum class AnswerScannerState : uint8_t {
  kGround,
  kEscape,         // after ESC
  kOscNumber,      // after ESC ], matching "12;"
  kColourText,     // after "12;", collecting up to the terminator
  kColourEscape,   // after ESC in the colour text: ST if a backslash follows
  kCsiStart,       // after ESC [: a private marker '?' must follow
  kCsiParameters,  // after ESC [ ?, up to the final 'c'
};

// Value-initialised ({}): waits for an answer.
struct AnswerScanner {
  AnswerScannerState state;
  uint8_t matched;               // the bytes of "12;" matched so far, or of the colour text kept
  bool overlong;                 // the colour text did not fit: not a colour this program gives back
  char colour[kColourTextSize];  // NUL-terminated after kCursorColour
};

// Feeds the next input byte; kCursorColour when it ends a colour answer in
// the rgb form (scanner->colour then holds it as the terminal wrote it, to be
// sent back as it is), kDeviceAttributes when it ends the attributes.
TerminalAnswer ScanAnswerByte(AnswerScanner* scanner, uint8_t byte);
