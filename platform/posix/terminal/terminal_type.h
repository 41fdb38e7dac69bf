// What the environment (TERM, STY, TMUX) says about the terminal setup runs
// in, for the few things terminals do differently. Read when the display
// starts and when it enters full screen.
#pragma once

// Under GNU screen (STY set), which keeps some modes to itself unless they
// are wrapped in a DCS string.
bool UnderGnuScreen();

// An erase fills with the current background colour (false for GNU screen,
// see TerminalProfile::backColourErase).
bool ErasesWithBackground();

// The cursor colour may be asked for and set by OSC 12: not on the Linux
// console, which prints an OSC it does not know and whose cursor is visible
// anyway.
bool CursorColourWanted();

// DEC special graphics may be designated as G0 (ESC ( 0) for line drawing.
bool HasDecSpecialGraphics();

// REP (CSI Ps b) repeats the character just written: the terminal's terminfo
// entry declares it in xterm's form, and no multiplexer (GNU screen, tmux)
// stands between setup and that terminal, whatever TERM names.
bool RepeatsCharacters();
