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

// DECSC saves the cursor in a place of the screen in use, apart from the one
// where entering the alternate screen (CSI ? 1049 h) saved the shell's: false
// in the terminals of libvterm (vim's and neovim's, emacs-libvterm), which
// keep one for both, so that leaving would take the cursor to the last place
// setup saved instead of the shell's.
bool KeepsSavedCursorsApart();

// REP (CSI Ps b) repeats the character just written: the terminal's terminfo
// entry declares it in xterm's form, and no multiplexer (GNU screen, tmux)
// stands between setup and that terminal, whatever TERM names.
bool RepeatsCharacters();
