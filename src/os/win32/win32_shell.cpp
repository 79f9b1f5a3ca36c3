/*
 * Passes Shell calls to ShellExecuteW and PathFileExistsW, turning absent optional strings into
 * null pointers.
 */
#include "os/win32/win32_shell.h"

#include "os/win32/windows_api.h"

#include <shellapi.h>
#include <shlwapi.h>

#undef ShellExecute
#undef PathFileExists

namespace os {
namespace win32 {
namespace {

// A missing argument becomes null, so Windows applies its default.
const wchar_t* OrNull(const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

// Passes no owner window; the HINSTANCE comes back as an integer, where values above 32 mean
// success.
std::uintptr_t Win32Shell::ShellExecute(const std::wstring& verb, const std::wstring& file,
                                        const std::optional<std::wstring>& parameters,
                                        const std::optional<std::wstring>& directory, int showCommand) {
  HINSTANCE instance =
      ::ShellExecuteW(nullptr, verb.c_str(), file.c_str(), OrNull(parameters), OrNull(directory), showCommand);
  return reinterpret_cast<std::uintptr_t>(instance);
}

bool Win32Shell::PathFileExists(const std::wstring& path) { return ::PathFileExistsW(path.c_str()) != FALSE; }

}  // namespace win32
}  // namespace os
