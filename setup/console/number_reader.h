// The value of a number as the console reads it.
#pragma once

#include <stdint.h>

constexpr uint8_t kNumberCharsCounted = 32;  // characters of a number that count

// An optional "+" or "-", then decimal digits, or "$" and hexadecimal digits
// in either case, as a signed 32-bit value. No digits, any other character, a
// decimal magnitude of 2^31 or more, or a hexadecimal value beyond 32 bits
// give 0. Hexadecimal values above 7FFFFFFF wrap to negative values.
int32_t ParseNumber(const uint8_t* chars, uint8_t count);
