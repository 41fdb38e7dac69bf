// What the setup program needs of its platform. Every build links exactly one
// implementation: platform/posix (a terminal), platform/dos (BIOS and DOS
// services) or platform/fake (the tests).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "setup/console/screen.h"

// --- Screen and keyboard ----------------------------------------------------

// Fills the screen as the display shows it when the program starts: the cells,
// the cursor, and fullScreen false. A platform that cannot read its display
// gives blank cells in light grey on black with the cursor at row 0, column 0.
void PlatformInitialScreen(Screen* screen);

// Makes the display show exactly this screen and its cursor, at the latest
// when the program next waits for a key, beeps or ends.
void PlatformPresent(const Screen& screen);

// Sounds the bell once.
void PlatformBeep();

// From now on Ctrl-Break and Ctrl-C never end the program; both arrive as the
// character code 3.
void PlatformBreakCheckingOff();

// A keystroke as the PC keyboard service gives it: the character code in the
// low byte and the scan code in the high byte; keys without a character have
// character code 0.
using Keystroke = uint16_t;

inline uint8_t KeystrokeCharacter(Keystroke key) { return static_cast<uint8_t>(key & 0xFF); }
inline uint8_t KeystrokeScanCode(Keystroke key) { return static_cast<uint8_t>(key >> 8); }

// Waits for the next keystroke and stores it. Returns false when no keystroke
// can ever come again (the terminal went away, the test's keys ran out).
bool PlatformReadKeystroke(Keystroke* key);

// Called once by main after the program's work is done, with the last screen
// already presented: gives the display back as the user had it (terminal
// modes, cursor, colours) or as the program leaves it.
void PlatformEnd();

// --- Files in the current directory ------------------------------------------
// Names are plain file names with no directory part. No call reports more than
// success or failure, and none writes to the screen or asks the user anything.

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// True when a search of the current directory finds an ordinary file of that
// name: read-only and archive files count; directories, hidden and system
// files do not.
bool PlatformFindOrdinaryFile(const char* name);

// Opens an existing file for reading and writing. kNoFile on failure (absent,
// read-only, no handle free, device fault).
FileHandle PlatformOpenReadWrite(const char* name);

// Reads up to size bytes from the current position; the count read, or -1.
int PlatformReadBlock(FileHandle file, void* buffer, size_t size);

// Closes a file that PlatformOpenReadWrite opened. Failures are ignored.
void PlatformClose(FileHandle file);

// Starts giving the file of that name new content: fails (kNoFile) when an
// existing file of that name is marked read-only, the name belongs to a
// directory, or nothing can be created there.
FileHandle PlatformBeginReplace(const char* name);

// Writes size bytes of the new content, after those written before; the count
// written, or -1.
int PlatformWriteBlock(FileHandle file, const void* data, size_t size);

// Ends a replacement. With keep true what was written becomes the file's whole
// content; false when that failed. When it fails, or with keep false, the old
// file is left as it was (or put back as far as the system allows) and a new
// one is not left behind.
bool PlatformFinishReplace(FileHandle file, bool keep);
