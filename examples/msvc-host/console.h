// Plain text on standard output without a C runtime: whole lines, one WriteFile call each.
#pragma once

#include <stdint.h>

class Line {
 public:
  Line() : length_(0) {}
  Line& Text(const char* text);
  Line& Number(int32_t value);
  Line& Hex(uint32_t value);
  // Writes the line with its end; safe from any thread, since each line is one write.
  void Print();

 private:
  void Put(char c) {
    if (length_ < sizeof(buffer_) - 2) buffer_[length_++] = c;
  }
  char buffer_[200];
  unsigned length_;
};
