// The libgcc helpers g++ calls for 64-bit division and for population counts
// on the i386; libgcc itself is built for protected mode and cannot be linked.
#include <stdint.h>

namespace {

// Shift-and-subtract long division; divisor 0 gives quotient and remainder 0
// instead of a trap.
uint64_t DivideUnsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  uint64_t quotient = 0;
  uint64_t rest = 0;
  if (divisor != 0) {
    for (int bit = 63; bit >= 0; --bit) {
      rest = (rest << 1) | ((dividend >> bit) & 1);
      if (rest >= divisor) {
        rest -= divisor;
        quotient |= uint64_t{1} << bit;
      }
    }
  }
  *remainder = rest;
  return quotient;
}

uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t a, uint64_t b) {
  uint64_t remainder;
  return DivideUnsigned(a, b, &remainder);
}

uint64_t __umoddi3(uint64_t a, uint64_t b) {
  uint64_t remainder;
  DivideUnsigned(a, b, &remainder);
  return remainder;
}

// Rounds toward zero, as C++ division does.
int64_t __divdi3(int64_t a, int64_t b) {
  uint64_t remainder;
  const uint64_t quotient = DivideUnsigned(Magnitude(a), Magnitude(b), &remainder);
  return static_cast<int64_t>((a < 0) != (b < 0) ? 0 - quotient : quotient);
}

// Takes the sign of the dividend, as C++ remainder does.
int64_t __moddi3(int64_t a, int64_t b) {
  uint64_t remainder;
  DivideUnsigned(Magnitude(a), Magnitude(b), &remainder);
  return static_cast<int64_t>(a < 0 ? 0 - remainder : remainder);
}

int __popcountsi2(uint32_t value) {
  int count = 0;
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

}  // extern "C"
