// The module's logger configuration for the length of one run: an Exe entry for this program is
// added to c:\OrvoAvScan\OrvoLog.xml (or the file is created), and afterwards the file is put
// back byte for byte, or removed when there was none.
#pragma once

#include <cstdint>
#include <string>

namespace linkmend_host {

class ScopedLogConfigEntry {
 public:
  ScopedLogConfigEntry() = default;
  ScopedLogConfigEntry(const ScopedLogConfigEntry&) = delete;
  ScopedLogConfigEntry& operator=(const ScopedLogConfigEntry&) = delete;
  ~ScopedLogConfigEntry() { Restore(); }

  // Changes nothing and explains why when the file cannot be read, understood or written.
  bool Install(const std::wstring& configPath, const std::string& exeNameUtf8, uint32_t level, std::string* error);

  // Puts the file back as Install found it; does nothing after the first call or a failed Install.
  // Safe to call from a console control handler while the run goes on.
  void Restore();

 private:
  std::wstring path_;
  std::string original_;
  bool existed_ = false;
  volatile long installed_ = 0;
};

}  // namespace linkmend_host
