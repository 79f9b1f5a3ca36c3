/*
 * The Clock seam on the real system, each method one direct Win32 call.
 */
#pragma once

#include "os/clock.h"

namespace os {
namespace win32 {

class Win32Clock final : public Clock {
 public:
  std::uint32_t GetTickCount() override;
  void Sleep(std::uint32_t milliseconds) override;
};

}  // namespace win32
}  // namespace os
