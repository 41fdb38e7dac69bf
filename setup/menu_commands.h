// The menu's commands, a row each: what the menu shows for one key and what
// that key does. DrawMenu and the command loop both read this one table.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class ValueKind : uint8_t {
  kPlayer,      // a byte cycled through the players
  kSoundBoard,  // a byte cycled through the boards
  kSurround,    // a byte toggled between 0 and 1
  kDirectory,   // a typed text, stored as a counted string
  kWord,        // a typed number, its low 16 bits stored
  kByte,        // a typed number, its low 8 bits stored
};

struct MenuCommand {
  char key;           // upper case
  const char* label;  // shown after the key
  ValueKind kind;
  size_t offset;        // of the field in the record
  uint8_t cycleLast;    // a cycled byte's last value before 0; unused otherwise
  const char* prompt;   // asked before a typed value; nullptr for the others
  uint8_t blanksAfter;  // blanks the menu writes behind the value
};

constexpr size_t kMenuCommandCount = 12;
extern const MenuCommand kMenuCommands[kMenuCommandCount];  // in menu order

// The command of an upper-cased key, or nullptr.
const MenuCommand* FindMenuCommand(uint8_t key);
