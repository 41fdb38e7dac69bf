// Reading a window property straight from the X server, for the few things
// notice needs that SDL does not tell.
#pragma once

#include <X11/Xlib.h>

// Up to capacity items of a 32-bit property of the given type (Xlib hands
// them as longs). Returns how many were read: 0 when the property is missing
// or of another type.
int ReadProperty32(Display* display, Window window, Atom property, Atom type, unsigned long* items, int capacity);
