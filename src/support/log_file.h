// The logger's file access. The log folders sit where any local user may create folders, while the
// host may run with more rights: a junction or link planted there must not redirect its writes.
// So the folders are created and opened without following reparse points and held open without
// delete sharing (they cannot be swapped while held), and each record's file is opened the same
// way and written only when it is a plain file with one link.
#pragma once

#include <string>
#include <vector>

#include "os/unique_handle.h"

namespace QV {

class LogDirectories {
 public:
  // Creates where missing and opens, one level after the other, configDir, its "Log" folder and
  // that folder's exeName folder. Returns the last one's path, or empty when any level is not a
  // plain directory (a reparse point, a file) or cannot be created or opened.
  std::wstring Open(const std::wstring& configDir, const std::wstring& exeName);
  void Close() { handles_.clear(); }

 private:
  std::vector<os::UniqueFileHandle> handles_;
};

// Appends bytes at the end of the file at path, created when missing. Nothing is written when the
// file is a reparse point or has more than one link. False when nothing was written.
bool AppendToLogFile(const std::wstring& path, const std::string& bytes);

}  // namespace QV
