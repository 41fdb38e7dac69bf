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
// first) and SIGCONT resumes with a full redraw, as does SIGWINCH. A terminal
// smaller than 80x25 shows a request to enlarge it instead of a full-screen
// model.
#pragma once

// True when standard input and standard output are both terminals. main
// checks it before anything else; the other functions assume it.
bool TerminalIsAvailable();
