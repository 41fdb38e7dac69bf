// The setup program from start to end.
#pragma once

#include "setup/config_record.h"

// Why the file at start cannot be edited: the two lines that say so.
struct StartRefusal {
  const char* line1;
  const char* line2;
  bool unwritable;  // the file stands but cannot be opened for writing; else its format marks are wrong
};

// Fills *record from TUNEYARD.CFG, or with the defaults when there is none,
// creating the file then only when createMissing. Null when the record may be
// edited; otherwise why not: a file that cannot be opened for writing, or
// whose format marks are wrong.
const StartRefusal* LoadWorkingRecord(ConfigRecord* record, bool createMissing);

// Break checking off, then loads TUNEYARD.CFG (or creates it with the
// defaults), refuses wrong format marks with two lines and exit code 1, and
// otherwise runs the command loop. Returns the exit code; the last screen has
// been presented.
int RunSetup();
