// Launching programs, whether a path exists, and joining paths the way PathAppendW does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

constexpr int kSwHide = 0;

class Shell {
 public:
  virtual ~Shell() = default;
  // ShellExecuteW without an owner window; a missing parameter or directory is passed as null.
  // The instance value it returns: above 32 on success, an SE_ERR_ code otherwise.
  virtual std::uintptr_t ShellExecute(const std::wstring& verb, const std::wstring& file,
                                      const std::optional<std::wstring>& parameters,
                                      const std::optional<std::wstring>& directory, int showCommand) = 0;
  // PathFileExistsW.
  virtual bool PathFileExists(const std::wstring& path) = 0;
};

// PathAppendW's result without calling it: path and more joined by one backslash (more replaces
// path when it has a drive or is a UNC path, and keeps only path's drive when it starts with a
// backslash), then "." and ".." segments resolved as PathCanonicalizeW does. False, path
// unchanged, when the result would not fit MAX_PATH (260 characters with the terminator).
bool AppendPath(std::wstring* path, const std::wstring& more);

}  // namespace os
