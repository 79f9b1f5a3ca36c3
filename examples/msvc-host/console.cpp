/*
 * Fills a Line's fixed buffer with text and decimal or hex numbers, then writes the line with CR
 * LF in one WriteFile call to standard output and empties the buffer for reuse.
 */
#include "console.h"

#include "kernel32.h"

Line& Line::Text(const char* text) {
  while (*text) Put(*text++);
  return *this;
}

Line& Line::Number(int32_t value) {
  // Negating in unsigned arithmetic handles INT32_MIN: -2147483648 becomes magnitude 2147483648.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    Put('-');
    magnitude = 0u - magnitude;
  }
  // Ten digits hold the largest magnitude, 4294967295.
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) Put(digits[--count]);
  return *this;
}

Line& Line::Hex(uint32_t value) {
  Text("0x");
  bool started = false;
  for (int shift = 28; shift >= 0; shift -= 4) {
    unsigned digit = (value >> shift) & 0xF;
    // Leading zeros are skipped, and the shift == 0 case makes a value of 0 print as "0x0".
    if (digit != 0 || started || shift == 0) {
      Put("0123456789abcdef"[digit]);
      started = true;
    }
  }
  return *this;
}

void Line::Print() {
  // Put always leaves two bytes free, so CR and LF fit here.
  buffer_[length_++] = '\r';
  buffer_[length_++] = '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(kStdOutputHandle), buffer_, length_, &written, nullptr);
  length_ = 0;
}
