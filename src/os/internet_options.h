// WinINet's per-connection options and its option calls, made through entry points that the
// caller looked up in "wininet.dll" (System::LoadLibrary, System::GetProcAddress). Each call runs
// inside System::CallGuarded at the caller's choice; results and last errors are WinINet's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/system.h"

namespace os {

// Option numbers of InternetQueryOptionW / InternetSetOptionW.
constexpr std::uint32_t kInternetOptionRefresh = 37;
constexpr std::uint32_t kInternetOptionSettingsChanged = 39;
constexpr std::uint32_t kInternetOptionPerConnectionOption = 75;

// INTERNET_PER_CONN_ option identifiers.
constexpr std::uint32_t kPerConnFlags = 1;
constexpr std::uint32_t kPerConnProxyServer = 2;
constexpr std::uint32_t kPerConnProxyBypass = 3;
constexpr std::uint32_t kPerConnAutoconfigUrl = 4;
constexpr std::uint32_t kPerConnAutodiscoveryFlags = 5;

// INTERNET_PER_CONN_FLAGS bits.
constexpr std::uint32_t kProxyTypeDirect = 1;
constexpr std::uint32_t kProxyTypeProxy = 2;
constexpr std::uint32_t kProxyTypeAutoProxyUrl = 4;
constexpr std::uint32_t kProxyTypeAutoDetect = 8;

// sizeof(INTERNET_PER_CONN_OPTION_LIST) in a 32-bit process.
constexpr std::uint32_t kPerConnOptionListSize = 20;

// One INTERNET_PER_CONN_OPTIONW: the flag options carry a number, the others a string (null
// when the connection has none).
struct PerConnOption {
  std::uint32_t option = 0;
  std::uint32_t number = 0;
  std::optional<std::wstring> text;
};

// INTERNET_PER_CONN_OPTION_LISTW; no connection name means the default (LAN) connection.
struct PerConnOptionList {
  std::optional<std::wstring> connection;
  std::vector<PerConnOption> options;
  std::uint32_t optionError = 0;
};

// Each call runs WinINet under the structured-exception guard (System::CallGuarded): a call
// that raises answers false. Only the WinINet call itself is guarded; what is built around it is
// not abandoned half-way.
class InternetOptions {
 public:
  virtual ~InternetOptions() = default;
  // InternetQueryOptionW(null, INTERNET_OPTION_PER_CONNECTION_OPTION, list, &length) through fn:
  // the options' identifiers go in, their values come back; strings WinINet returned are
  // already released with GlobalFree. length is the buffer length passed.
  virtual bool CallQueryPerConnectionOptions(EntryPoint fn, PerConnOptionList* list, std::uint32_t length) = 0;
  // InternetSetOptionW(null, option, list, length) through fn.
  virtual bool CallSetPerConnectionOptions(EntryPoint fn, std::uint32_t option, const PerConnOptionList& list,
                                           std::uint32_t length) = 0;
  // InternetSetOptionW(null, option, null, 0) through fn.
  virtual bool CallSetOption(EntryPoint fn, std::uint32_t option) = 0;
};

}  // namespace os
