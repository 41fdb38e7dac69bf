// Entering full screen, and giving the terminal back as the user had it: on
// the way out (PlatformEnd) and from the handler of a signal that ends or
// stops the program. Everything but AppendEnterFullScreen is
// async-signal-safe.
#pragma once

#include <stddef.h>

#include <string>

// Writes all of it to standard output unless the terminal fails; waits as
// long as the terminal takes.
void WriteAll(const char* data, size_t size);

// The cursor colour the terminal reported (terminal_answers.h's rgb form),
// set back on every way out; only then does entering full screen change it.
// Called before full screen is first entered; ignored while it is shown.
void SetCursorColourToGiveBack(const char* colour);

// Appends what enters full screen: the alternate screen, Alt keys sent as ESC
// and the key (xterm's metaSendsEscape and altSendsEscape, saved first), and
// a light grey cursor where the colour can be given back. From this call on
// a restore leaves full screen and puts those back, so the caller writes the
// bytes before anything else.
void AppendEnterFullScreen(std::string* out);

// True from AppendEnterFullScreen until the terminal is given back.
bool FullScreenEntered();

// From this call on a restore ends by designating ASCII as G0 (ESC ( B), for
// a screen drawn with DEC special graphics: a frame cut short by a signal may
// leave that set in. Called once, before the first frame.
void RestoreAsciiCharacterSet();

// Puts back the user's terminal modes, then resets the colours, leaves full
// screen if it was entered (before anything else it puts back), and shows the
// cursor. The modes come first: they matter most to the shell and never wait
// for the terminal.
void RestoreTerminal();

// The same from a signal handler: the bytes start with CAN, which cancels an
// escape sequence the interrupted program may have left half-written, and
// are given up after about a second, so that a terminal that takes no output
// cannot keep the process from ending or stopping.
void RestoreTerminalFromSignal();
