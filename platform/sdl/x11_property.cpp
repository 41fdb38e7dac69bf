#include "platform/sdl/x11_property.h"

int ReadProperty32(Display* display, Window window, Atom property, Atom type, unsigned long* items, int capacity) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, property, 0, capacity, False, type, &actualType, &format, &count, &remaining,
                         &value) != Success) {
    return 0;
  }
  int read = 0;
  if (actualType == type && format == 32) {
    const unsigned long* longs = reinterpret_cast<const unsigned long*>(value);
    for (; read < static_cast<int>(count) && read < capacity; ++read) items[read] = longs[read];
  }
  if (value != nullptr) XFree(value);
  return read;
}
