// The fake platform of setup for tests: serves scripted keystrokes, records
// every presented screen and beep, and keeps files in memory with the DOS
// marks (read-only, hidden, system, directory).
#pragma once

#include <stdint.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "setup/setup_platform.h"

namespace fake {

struct File {
  std::vector<uint8_t> bytes;
  bool readOnly = false;
  bool hidden = false;
  bool system = false;
  bool directory = false;
};

struct SetupPlatform {
  Screen initialScreen{};
  std::deque<Keystroke> keys;         // served in order; when empty the input is closed
  std::vector<Screen> presented;      // every screen handed over, in order
  std::vector<size_t> beepsAfter;     // for each beep, how many screens were presented before it
  std::vector<size_t> keysReadAfter;  // for each key served, how many screens were presented before it
  bool breakCheckingOff = false;
  bool ended = false;
  std::map<std::string, File> files;
  size_t freeSpace = SIZE_MAX;  // bytes files may still grow by before the medium is full
  // Calls in order: "find NAME", "open NAME", "read-at OFFSET N",
  // "write-at OFFSET N", "cut N", "flush", "close", "create NAME", "publish",
  // "discard NAME", "unmark NAME".
  std::vector<std::string> fileCalls;
  // A primitive made to fail: the failingOccurrence-th call (from 1) whose
  // entry in fileCalls starts with failingCall ("write-at", "cut", ...). Its
  // reason is "KIND failed" ("write-at failed").
  std::string failingCall;
  int failingOccurrence = 0;
};

// The one fake platform, reset to a blank light-grey screen, no keys and no
// files.
SetupPlatform& Platform();
void ResetPlatform();

// Keystrokes for typed text: each byte becomes a key with that character.
void TypeText(const std::string& text);
// A key without a character, as the BIOS gives it.
void PressExtendedKey(uint8_t scanCode);
void PressKey(uint8_t character);

// The text of one row of a screen (0-based), trailing blanks kept.
std::string RowText(const Screen& screen, int row);

}  // namespace fake
