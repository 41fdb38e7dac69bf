// The terminal's modes (termios of standard input): raw while setup reads
// keys, the user's again when it gives the terminal back. Every function is
// async-signal-safe; the signal handlers and the entry points call them.
#pragma once

// Raw mode: no signal keys (Ctrl-C is the key 3), no flow control, Enter as
// CR, no echo, bytes as they come, no output processing. The first call keeps
// the user's modes; a later one, while raw mode is set, sets it again over
// whatever the shell changed.
void SetRawMode();

// Puts the user's modes back at once (TCSANOW) when raw mode is set.
void PutBackUserModes();

bool RawModeIsSet();

// Whether the program wants raw mode (from PlatformBreakCheckingOff to
// PlatformEnd or an ending signal): a resume from a stop sets it again then.
void SetRawModeWanted(bool wanted);
bool RawModeIsWanted();
