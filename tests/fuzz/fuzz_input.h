// Reads a fuzz input as a stream of small decisions; past the end every
// read gives 0, so any input, the empty one included, is a valid script.
#pragma once

#include <stddef.h>
#include <stdint.h>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  size_t left() const { return empty() ? 0 : size_ - at_; }

  uint8_t Byte() { return empty() ? 0 : data_[at_++]; }
  uint16_t Word() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  // 0 to limit - 1.
  int Below(int limit) { return Byte() % limit; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Reports a broken property with the fuzz input's own words and aborts, so
// that libFuzzer keeps the input and the corpus driver fails.
[[noreturn]] void FuzzFailure(const char* what);
