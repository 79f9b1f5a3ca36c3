// The millisecond tick count and sleeping.
#pragma once

#include <cstdint>

namespace os {

class Clock {
 public:
  virtual ~Clock() = default;
  // GetTickCount: milliseconds, wrapping at 2^32.
  virtual std::uint32_t GetTickCount() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace os
