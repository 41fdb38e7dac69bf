// Far addresses of vectors as notice keeps them, and of its own handlers.
#pragma once

#include <stdint.h>

#include "platform/dos/common/dos_vectors.h"

// Segment in the upper 16 bits, offset in the lower: the layout of a vector.
inline uint32_t PackFarPointer(FarPointer pointer) {
  return static_cast<uint32_t>(pointer.segment) << 16 | pointer.offset;
}

inline FarPointer UnpackFarPointer(uint32_t packed) {
  return FarPointer{static_cast<uint16_t>(packed), static_cast<uint16_t>(packed >> 16)};
}

// A handler of ours, in our code segment at its near address.
inline FarPointer OwnHandler(void (*handler)()) {
  return FarPointer{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), CodeSegment()};
}
