// Reads the values a fuzz target builds its input from out of the fuzz bytes, in order; past the
// end every value is zero.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return size_ == 0; }
  std::uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::uint32_t Word() {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return word;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};
