// The simulated machine's WinINet options: the default (LAN) connection's per-connection options,
// which the option calls read and write, and a record of every setting call. The options live in
// the current user's registry as Windows keeps them: the "DefaultConnectionSettings" value of the
// Internet settings' Connections key (version, change counter, flags, then the proxy server,
// bypass list and script address, each a length and its UTF-16LE units, then the automatic
// detection flags), with "ProxyEnable", "ProxyServer", "ProxyOverride" and "AutoConfigURL" beside
// it. Without that value the connection is as Windows sets up a new user. The calls enter
// their entry points through the simulated system, so a test can make WinINet or an entry point
// missing, make a call fail or make it raise (SimSystem's set-up).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os/internet_options.h"

namespace os {
namespace sim {

class SimKernel;
class SimRegistry;
class SimSystem;

class SimInternetOptions final : public InternetOptions {
 public:
  // By default the connection is direct with automatic detection on (flags 9), as Windows sets
  // up a new user; no proxy server, bypass list or configuration script.
  SimInternetOptions(SimKernel& kernel, SimRegistry& registry, SimSystem& system);

  bool CallQueryPerConnectionOptions(EntryPoint fn, PerConnOptionList* list, std::uint32_t length) override;
  bool CallSetPerConnectionOptions(EntryPoint fn, std::uint32_t option, const PerConnOptionList& list,
                                   std::uint32_t length) override;
  bool CallSetOption(EntryPoint fn, std::uint32_t option) override;

  // Set-up and inspection of the default connection's options.
  void SetFlags(std::uint32_t flags);
  void SetText(std::uint32_t option, const std::optional<std::wstring>& text);
  std::uint32_t flags();
  std::optional<std::wstring> text(std::uint32_t option);
  // The option number of every successful InternetSetOptionW call, in order.
  std::vector<std::uint32_t> setOptions();

 private:
  bool Enter(EntryPoint fn, const char* entry);
  static bool IsTextOption(std::uint32_t option);
  static bool IsKnownOption(std::uint32_t option);
  // The stored options (defaults without a stored value) and their storing; recorded stores
  // go through the registry calls, so they count as the machine's writes.
  std::map<std::uint32_t, PerConnOption> LoadLocked();
  void StoreLocked(const std::map<std::uint32_t, PerConnOption>& options, bool recorded);

  SimKernel& kernel_;
  SimRegistry& registry_;
  SimSystem& system_;
  std::mutex lock_;
  std::uint32_t counter_ = 0;
  std::vector<std::uint32_t> setOptions_;
};

}  // namespace sim
}  // namespace os
