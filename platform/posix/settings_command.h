// setup's settings on the command line, for scripts: --print writes every
// setting as a NAME=VALUE line, --set changes some and saves once. Both work
// on TUNEYARD.CFG in the current directory through the menu's own load, save
// and command table. Texts are UTF-8 on the command line, code page 437 in
// the file.
#pragma once

#include <stdio.h>

// Exit codes of --print and --set besides 0 and the start's 1 (the file
// cannot be opened for writing, or its format marks are wrong).
constexpr int kExitSettingRefused = 2;  // a wrong name or value (as for a wrong argument): nothing is saved
constexpr int kExitNotWritten = 3;      // the save failed (the file is as it was), or --print's output did

// Writes each setting of the file, or of the defaults when there is none
// (nothing is created), to `out` in the menu's order. A file the menu would
// refuse gets its two lines on `errors` and exit code 1.
int PrintSettings(const char* program, FILE* out, FILE* errors);

// Checks every "NAME=VALUE" of `settings`, applies them in order to the file's
// record (the defaults when there is none) and saves it once, as the menu's
// "Y" does. A wrong one is told in one line on `errors`, and nothing is saved.
int SetSettings(const char* program, const char* const* settings, int count, FILE* errors);

// The usage lines of --help about the settings: each name with what it takes.
void PrintSettingNames(FILE* out);
