// What the compiled terminfo entry of a terminal declares about repeating a
// character (the repeat_char string, "rep"): the one capability setup takes
// from terminfo, to know whether the terminal has REP (CSI Ps b).
//
// The entry is outside input: every read is bounded, and a file that is not
// a well-formed entry in ncurses' binary format (the legacy one, magic 0432,
// or the one of 32-bit numbers, magic 01036) declares nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class RepeatCapability : uint8_t {
  kMalformed,  // not a compiled entry, or its standard part runs past the file
  kAbsent,     // no rep, or rep cancelled
  kEcma48,     // rep is the character, then REP for the count less one: xterm's form
  kOther,      // rep is some other string, which REP need not be
};

// The most bytes of an entry that are read: ncurses' own limit for the
// 32-bit-number format, four times that of the legacy one.
constexpr size_t kMaximumTerminfoEntry = 32768;

// What the entry of `size` bytes at `data` declares.
RepeatCapability ParseRepeatCapability(const uint8_t* data, size_t size);

// What the entry of the terminal `name` declares, found where ncurses looks:
// $TERMINFO, ~/.terminfo, each directory of $TERMINFO_DIRS (an empty one
// standing for the system's), then /etc/terminfo, /lib/terminfo and
// /usr/share/terminfo, each by the name's first letter or its hexadecimal
// code. The first file that opens decides; none found, or a name ncurses
// would refuse (empty, with a slash, "." or ".."): kAbsent.
RepeatCapability FindRepeatCapability(const char* name);
