// The settings of TUNEYARD.CFG as the command line names and writes them:
// one NAME=VALUE for each row of the menu's command table. Pure: what reads
// and saves the file is settings_command.h's.
#pragma once

#include <string>

#include "setup/config_record.h"
#include "setup/menu_commands.h"

// The value as --print writes it: a cycled or toggled byte by its word (or
// its number, for a value without one), a text as stored in UTF-8, a number
// in decimal.
std::string SettingValue(const ConfigRecord& record, const MenuCommand& command);

// Applies one "NAME=VALUE" to the record: a word (any case) or a byte's
// number for a cycled or toggled byte, decimal digits that fit the field for
// a number, and for a directory UTF-8 of code page 437's characters, stored
// as a typed one (one trailing backslash dropped, upper case) when that
// leaves at most 25. False, the record untouched, with *refusal saying why.
bool SetSetting(const char* setting, ConfigRecord* record, std::string* refusal);

// What a setting takes, in words.
std::string SettingTakes(const MenuCommand& command);

// The settings' names, in the menu's order, separated by ", ".
std::string SettingNames();

// Outside input as a message shows it: printable characters as they are,
// every other byte (controls, DEL, C1 controls, what is not UTF-8) as \xHH,
// so that nothing of it acts on the terminal.
std::string ShownArgument(const char* text);
