// The console's line editor: edits one new input line at the cursor.
#pragma once

#include "setup/console/text_console.h"

// Codes 32-255 are appended and echoed while the line holds fewer than 126;
// Backspace or Ctrl-S erases the last character, Esc or Ctrl-A all of them;
// Ctrl-D re-types one buffered character beyond the input, Ctrl-F every one up
// to the first code below 32; Enter echoes a line end, ends the line with CR
// LF and makes it the unread input. Every other key, keys without a character
// included, is ignored. False when the input closed before Enter.
bool EditLine(TextConsole* console);

// One key of the editor on a line of `length` typed characters; updates
// length and echoes to the console. True when the key ended the line.
bool ApplyEditKey(TextConsole* console, uint8_t* length, uint8_t character);
