// The command loop of setup: menu, one key, its command, and again, until the
// user leaves through the save prompt.
#pragma once

#include "setup/config_record.h"
#include "setup/console/text_console.h"

// Exit codes of setup.
constexpr int kExitDone = 0;         // left through the save prompt
constexpr int kExitBadFormat = 1;    // the file's format marks are wrong, or it cannot be written
constexpr int kExitInputClosed = 2;  // the keyboard went away (a closed terminal); nothing saved

// Runs the loop on the working record until the user leaves; returns the
// exit code. Saves on "Y" at the save prompt; a save that fails is told, and
// the loop goes on with the record as it was.
int RunCommandLoop(TextConsole* console, ConfigRecord* record);
