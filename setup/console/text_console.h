// TextConsole: the screen and keyboard of setup, kept as a model in memory.
// Every write, wrap, scroll, clear, line edit and number read works on the
// model; the platform is handed the model before every wait for a key that
// follows a change of it, before a beep and at the end of the program, so the
// display shows exactly the model whenever the user can see it.
#pragma once

#include <stdint.h>

#include "setup/console/line_editor.h"
#include "setup/console/screen.h"
#include "setup/setup_platform.h"
#include "setup/text.h"

struct TextConsole {
  Screen screen;
  TextAttribute attribute;  // used by every write, clear and scroll
  // The input line: typed characters, then CR LF once the line is ended.
  // Bytes beyond the current line stay from older lines; the editor re-types
  // them on Ctrl-D and Ctrl-F.
  uint8_t line[kLineCapacity + 2];
  uint8_t lineCount;     // bytes of the ended line, CR LF included; 0 for none
  uint8_t readPosition;  // next unread byte of the ended line
  uint8_t pendingScanCode;
  bool scanCodePending;  // the last key had no character: its scan code is next
  bool inputClosed;      // no key can come any more
  // The platform has the model as it is now: a wait for a key need not hand
  // it over again (a paste beyond the end of the line changes nothing).
  bool modelHandedOver;
};

// Takes the screen as the display shows it; the current attribute becomes the
// one under the cursor, blink off.
void StartConsole(TextConsole* console);

// 16 or more: foreground value mod 16 with blink on; less: the value, blink off.
void SetForeground(TextConsole* console, uint8_t value);
// Background value mod 8.
void SetBackground(TextConsole* console, uint8_t value);

// Every cell blank in the current attribute; cursor to row 0, column 0.
void ClearScreen(TextConsole* console);

// One character at the cursor. 7 beeps, 8 steps left (not past column 0,
// erasing nothing), 13 goes to column 0, 10 one row down (scrolling below the
// last row); every other code shows its glyph and moves the cursor on, wrapping
// after column 79 to column 0 of the next row at once.
void WriteChar(TextConsole* console, uint8_t character);
void WriteChars(TextConsole* console, const uint8_t* chars, uint8_t count);
void WriteText(TextConsole* console, const char* zeroTerminated);
void WriteBlanks(TextConsole* console, uint8_t count);
// Unpadded decimal.
void WriteUnsigned(TextConsole* console, uint32_t value);
// CR, then LF.
void EndLine(TextConsole* console);

// Hands the model to the platform.
void PresentConsole(TextConsole* console);

// Presents the screen if it changed since it was last handed over, and waits
// for one whole keystroke (character and scan code). Returns false when no key
// can come any more.
bool ReadKeystroke(TextConsole* console, Keystroke* key);

// Reads one key without echo: a character key gives its code, a key without a
// character gives 0 and then, at the next call, its scan code. Ctrl-Break and
// Ctrl-C give 3. Returns false when no key can come any more.
bool ReadKey(TextConsole* console, uint8_t* code);

// Takes at most capacity characters of the input line, stopping before its
// end; edits a new line first if no input is unread. False when the input
// closed before a line was ended.
bool ReadLineText(TextConsole* console, Text* text, uint8_t capacity);

// Reads a number: skips blanks and line ends (editing further lines as
// needed), then takes the characters up to the next blank or line end and
// gives their value (see ParseNumber). False when the input closed.
bool ReadNumber(TextConsole* console, int32_t* value);

// Skips the unread rest of the input line, its line end included.
void DiscardRestOfLine(TextConsole* console);
