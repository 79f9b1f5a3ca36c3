// The simulated machine's WinINet options: the default (LAN) connection's per-connection options,
// which the option calls read and write, and a record of every setting call. The calls enter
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
class SimSystem;

class SimInternetOptions final : public InternetOptions {
 public:
  // By default the connection is direct with automatic detection on (flags 9), as Windows sets
  // up a new user; no proxy server, bypass list or configuration script.
  SimInternetOptions(SimKernel& kernel, SimSystem& system);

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

  SimKernel& kernel_;
  SimSystem& system_;
  std::mutex lock_;
  std::map<std::uint32_t, PerConnOption> options_;
  std::vector<std::uint32_t> setOptions_;
};

}  // namespace sim
}  // namespace os
