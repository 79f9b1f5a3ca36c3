/*
 * Passes the Clock seam's tick count and sleep straight to the Win32 calls.
 */
#include "os/win32/win32_clock.h"

#include "os/win32/windows_api.h"

namespace os {
namespace win32 {

std::uint32_t Win32Clock::GetTickCount() { return ::GetTickCount(); }
void Win32Clock::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace win32
}  // namespace os
