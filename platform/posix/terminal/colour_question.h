// Asks the terminal for its cursor colour before full screen is entered, so
// that the colour is changed only where it can be given back.
#pragma once

#include "platform/posix/terminal/key_queue.h"
#include "platform/posix/terminal/terminal_answers.h"

// How long the terminal may take to answer. Every terminal answers the device
// attributes asked right after the colour, so the wait ends as soon as they
// come; only a terminal that answers nothing (or a very slow link) costs it.
constexpr int kAnswerMilliseconds = 200;

// Writes OSC 12 ; ? ST and CSI c, then reads the input until the colour or
// the attributes came, the time is up, or the key queue has no room for
// another read. Pre: raw mode is set, so that nothing is echoed or held for
// a line. Every byte read also goes to `keys` (keys typed ahead, in order;
// the decoder drops the answers, also those that come late). True with the
// colour the terminal reported, NUL-terminated, in `colour`.
bool AskCursorColour(KeyQueue* keys, bool dropped, char (&colour)[kColourTextSize]);
