// The setup program from start to end.
#pragma once

// Break checking off, then loads TUNEYARD.CFG (or creates it with the
// defaults), refuses wrong format marks with two lines and exit code 1, and
// otherwise runs the command loop. Returns the exit code; the last screen has
// been presented.
int RunSetup();
