// setup's screen and keyboard on a POSIX terminal: the screen and keyboard
// functions of setup/setup_platform.h, drawn with the screen writer and read
// with the key decoder.
//
// The terminal is standard input (keys, modes) and standard output (drawing).
// PlatformBreakCheckingOff puts it into raw mode; the first full-screen model
// presented switches to the alternate screen; PlatformEnd gives it back as it
// was, and so does every signal whose default action ends the process (the
// faults, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, the
// real-time signals and the rest) before it ends the process by that same
// signal. A signal that the parent left ignored stays ignored, except the
// faults. A restore from a signal gives up writing after about a second, so
// a terminal that takes no output cannot keep the process alive, and a second
// such signal ends the process at once. SIGXFSZ is ignored from the first
// call on, so a write over the file size limit fails with EFBIG. SIGTSTP
// suspends with the terminal restored (a frame being written is finished
// first) and SIGCONT resumes with a full redraw, as does SIGWINCH.
//
// A presented model is drawn only when the program is about to wait for a key
// and none is waiting (and before a beep, and at the end), so keys typed
// ahead or pasted cost one frame, not one for each key; a model the terminal
// shows already costs one comparison. A terminal of 24 rows shows the model's
// rows 1 to 24, or 2 to 25 while the cursor is on the last row. A smaller
// terminal, or one narrower than 80 columns, shows a request to enlarge it
// instead of a full-screen model; keys typed meanwhile are dropped, and
// Ctrl-C, which the request names, ends the input so that the program ends
// without saving. Under GNU screen, whose erase takes the terminal's own
// background, black cells are written instead of erased.
#pragma once

// True when standard input and standard output are both terminals. main
// checks it before anything else; the other functions assume it.
bool TerminalIsAvailable();
