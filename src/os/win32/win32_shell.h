/*
 * Declares the Windows Shell backend: launching a file or verb through the shell, and testing
 * whether a path exists.
 */
#pragma once

#include "os/shell.h"

namespace os {
namespace win32 {

class Win32Shell final : public Shell {
 public:
  std::uintptr_t ShellExecute(const std::wstring& verb, const std::wstring& file,
                              const std::optional<std::wstring>& parameters,
                              const std::optional<std::wstring>& directory, int showCommand) override;
  bool PathFileExists(const std::wstring& path) override;
};

}  // namespace win32
}  // namespace os
