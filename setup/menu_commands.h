// The menu's commands, a row each: what the menu shows for one key and what
// that key does. DrawMenu, the command loop and the command line's settings
// all read this one table.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "setup/text.h"

enum class ValueKind : uint8_t {
  kPlayer,      // a byte cycled through the players
  kSoundBoard,  // a byte cycled through the boards
  kSurround,    // a byte toggled between 0 and 1
  kDirectory,   // a typed text, stored as a counted string
  kWord,        // a typed number, its low 16 bits stored
  kByte,        // a typed number, its low 8 bits stored
};

// One value of a cycled or toggled byte: the word the command line prints
// and takes for it, and the text the menu shows.
struct ValueName {
  const char* word;
  const char* shown;
};

struct MenuCommand {
  char key;           // upper case
  const char* name;   // the setting's name on the command line
  const char* label;  // shown after the key
  ValueKind kind;
  size_t offset;            // of the field in the record
  const ValueName* values;  // a cycled or toggled byte's values, by value; nullptr for the others
  uint8_t valueCount;       // how many: a cycled byte steps from the last of them to 0
  const char* prompt;       // asked before a typed value; nullptr for the others
  uint8_t blanksAfter;      // blanks the menu writes behind the value
};

constexpr size_t kMenuCommandCount = 12;
extern const MenuCommand kMenuCommands[kMenuCommandCount];  // in menu order

// The command of an upper-cased key, or nullptr.
const MenuCommand* FindMenuCommand(uint8_t key);

// The name of a cycled or toggled byte's value, or nullptr for a value the
// command has no name for (a hand-made file may hold any byte).
const ValueName* ValueNameOf(const MenuCommand& command, uint8_t value);

// The text a typed directory is stored as: one trailing backslash dropped,
// then in upper case.
Text NormalisedDirectory(const Text& typed);
