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
// Names are plain file names with no directory part. A call reports success
// or failure, and notes why it failed for PlatformFileError; none writes to
// the screen or asks the user anything. How a save uses them is decided once,
// by SaveFile.

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// True when a search of the current directory finds an ordinary file of that
// name: read-only and archive files count; directories, hidden and system
// files do not.
bool PlatformFindOrdinaryFile(const char* name);

// Closes a file. False when the system reported a failure, which for a file
// written may mean its content did not all reach the medium.
bool PlatformClose(FileHandle file);

// What an attempt to open the file of a name found.
enum class FileOpening : uint8_t {
  kOpened,          // an ordinary file that may be written, now open for reading and writing
  kOpenedReadOnly,  // one marked read-only that the system opened so all the same (DOSBox
                    // does on a disk image): it may be loaded, never rewritten
  kMissing,         // no entry of that name: it may be created
  kRefused,         // an entry that must be left alone: read-only, a directory, not an
                    // ordinary file, or one the system would not open
};

// Opens an existing file of that name for reading and writing, as a load
// and a rewrite in place need it; when opened gives the handle and the
// file's length in bytes.
FileOpening PlatformOpenReadWrite(const char* name, FileHandle* file, uint32_t* length);

// Reads up to size bytes at offset from the start; the count read (fewer at
// the end of the file), or -1.
int PlatformReadAt(FileHandle file, uint32_t offset, void* buffer, size_t size);

// Writes size bytes at offset from the start; the count written (fewer when
// the medium or a limit stopped it), or -1 when none was.
int PlatformWriteAt(FileHandle file, uint32_t offset, const void* data, size_t size);

// Cuts the file at length bytes. True when it succeeded and the file holds at
// least length bytes; a system may leave bytes after the cut.
bool PlatformCut(FileHandle file, uint32_t length);

// Makes what was written so far reach the medium; true when it did, or when
// the system keeps no later copy of writes.
bool PlatformFlush(FileHandle file);

// Creates the file of a name that has no entry, open for reading and
// writing. Where the system can, it shows under its name only once
// published. kNoFile when it cannot be made.
FileHandle PlatformCreateUnpublished(const char* name);

// Gives the created file its name for good; false when that failed (the
// name was taken meanwhile, nothing can be linked there).
bool PlatformPublish(FileHandle file);

// After the created file was closed without being published whole: removes
// whatever of it carries its name.
void PlatformDiscardCreated(const char* name);

// Takes from a rewritten file the marks a new file would not have (on DOS
// hidden and system); nothing where there are none.
void PlatformClearUnlistedMarks(const char* name);

// Reasons that the save policy and the platforms give alike.
constexpr const char* kReadOnlyReason = "the file is read-only";
constexpr const char* kDirectoryReason = "it is a directory";

// Forgets the failures noted so far.
void PlatformForgetFileError();

// Why the first call that failed since PlatformForgetFileError failed, as the
// system tells it, in lower case with no full stop ("no space left on
// device", "the disk is write-protected"); nullptr when none failed.
const char* PlatformFileError();
