// WinINet, which the module does not link: "wininet.dll" is loaded by name on first use and kept
// for the module's life (through the system-library cache, which retries a failed load on the
// next call and forgets the handle at unload without freeing the library). Each option call
// looks its entry point up again and runs under a structured-exception guard.
#pragma once

#include <cstdint>

#include "os/internet_options.h"

namespace QV {

class WinInetLibrary {
 public:
  // InternetQueryOptionW with a null handle and INTERNET_OPTION_PER_CONNECTION_OPTION. False when
  // WinINet or the entry point is missing, the call fails or an exception escaped it.
  static bool QueryOption(os::PerConnOptionList* list, std::uint32_t length);
  // InternetSetOptionW with a null handle and option: with list for the per-connection option,
  // with no buffer and a length of 0 when list is null. Fails as QueryOption does.
  static bool SetOption(std::uint32_t option, const os::PerConnOptionList* list, std::uint32_t length);
};

}  // namespace QV
