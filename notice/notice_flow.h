// The notice program from start to end: shows the picture, pulses entries 16
// and 3 on the tick until the first keystroke, returns to text mode.
#pragma once

// Runs the whole program over the platform and returns its exit code (always
// 0); only main ends the process.
int RunNotice();
