// Where system tools start from, and the browser components' re-registration.
#pragma once

#include <cstdint>
#include <string>

namespace QV {
namespace QVNetFixItemUtil {

// The directory to start system tools from: the system directory, or its "sysnative" alias
// for a 32-bit process on 64-bit Windows so that the 64-bit tools start. Returns what
// GetSystemDirectoryW returned; *directory stays empty when that failed.
std::uint32_t GetSystemToolDir(std::wstring* directory);
// GetSystemToolDir joined with tool. False, and no path, when the system directory is
// unknown: a bare tool name would be looked up in the current directory.
bool GetSystemToolPath(const wchar_t* tool, std::wstring* path);
// Silently re-registers the browser's system components with regsvr32.
void ReRegisterIEComponents();
// ReRegisterIEComponents at most once per module load (the IE components re-registered flag).
void ReRegisterIEComponentsOnce();

}  // namespace QVNetFixItemUtil
}  // namespace QV
