#include "os/sim/sim_internet_options.h"

#include "os/sim/sim_kernel.h"
#include "os/sim/sim_system.h"
#include "os/types.h"

namespace os {
namespace sim {

SimInternetOptions::SimInternetOptions(SimKernel& kernel, SimSystem& system) : kernel_(kernel), system_(system) {
  for (std::uint32_t option : {kPerConnFlags, kPerConnProxyServer, kPerConnProxyBypass, kPerConnAutoconfigUrl,
                               kPerConnAutodiscoveryFlags}) {
    options_[option].option = option;
  }
  options_[kPerConnFlags].number = kProxyTypeDirect | kProxyTypeAutoDetect;
}

// The entry point's call as the guard runs it: a raising call answers false.
bool SimInternetOptions::Enter(EntryPoint fn, const char* entry) {
  struct Call {
    SimSystem* system;
    EntryPoint fn;
    const char* entry;
    bool entered;
  } call{&system_, fn, entry, false};
  const bool completed = system_.CallGuarded(
      [](void* context) {
        Call& c = *static_cast<Call*>(context);
        c.entered = c.system->EnterCall(c.fn, c.entry);
      },
      &call);
  return completed && call.entered;
}

bool SimInternetOptions::CallQueryPerConnectionOptions(EntryPoint fn, PerConnOptionList* list, std::uint32_t length) {
  if (!Enter(fn, "InternetQueryOptionW")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (length < kPerConnOptionListSize) {
    kernel_.SetLastError(kErrorInsufficientBuffer);
    return false;
  }
  PerConnOptionList answer = *list;
  for (std::size_t i = 0; i < answer.options.size(); ++i) {
    PerConnOption& option = answer.options[i];
    if (!IsKnownOption(option.option)) {
      list->optionError = static_cast<std::uint32_t>(i);
      kernel_.SetLastError(kErrorInvalidParameter);
      return false;
    }
    // Only the default connection is configured; a named one answers as a new, direct one.
    option = answer.connection ? PerConnOption{option.option, option.option == kPerConnFlags ? kProxyTypeDirect : 0,
                                               std::nullopt}
                               : options_.at(option.option);
  }
  *list = answer;
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimInternetOptions::CallSetPerConnectionOptions(EntryPoint fn, std::uint32_t option, const PerConnOptionList& list,
                                                     std::uint32_t length) {
  if (!Enter(fn, "InternetSetOptionW")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (option != kInternetOptionPerConnectionOption || length < kPerConnOptionListSize) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return false;
  }
  for (const PerConnOption& value : list.options) {
    if (!IsKnownOption(value.option)) {
      kernel_.SetLastError(kErrorInvalidParameter);
      return false;
    }
  }
  if (!list.connection) {
    for (const PerConnOption& value : list.options) {
      PerConnOption& stored = options_[value.option];
      if (IsTextOption(value.option)) {
        stored.text = value.text;
      } else {
        stored.number = value.number;
      }
    }
  }
  setOptions_.push_back(option);
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimInternetOptions::CallSetOption(EntryPoint fn, std::uint32_t option) {
  if (!Enter(fn, "InternetSetOptionW")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (option != kInternetOptionRefresh && option != kInternetOptionSettingsChanged) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return false;
  }
  setOptions_.push_back(option);
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

void SimInternetOptions::SetFlags(std::uint32_t flags) {
  std::lock_guard<std::mutex> hold(lock_);
  options_[kPerConnFlags].number = flags;
}

void SimInternetOptions::SetText(std::uint32_t option, const std::optional<std::wstring>& text) {
  std::lock_guard<std::mutex> hold(lock_);
  options_[option].text = text;
}

std::uint32_t SimInternetOptions::flags() {
  std::lock_guard<std::mutex> hold(lock_);
  return options_[kPerConnFlags].number;
}

std::optional<std::wstring> SimInternetOptions::text(std::uint32_t option) {
  std::lock_guard<std::mutex> hold(lock_);
  return options_[option].text;
}

std::vector<std::uint32_t> SimInternetOptions::setOptions() {
  std::lock_guard<std::mutex> hold(lock_);
  return setOptions_;
}

bool SimInternetOptions::IsTextOption(std::uint32_t option) {
  return option == kPerConnProxyServer || option == kPerConnProxyBypass || option == kPerConnAutoconfigUrl;
}

bool SimInternetOptions::IsKnownOption(std::uint32_t option) {
  return option >= kPerConnFlags && option <= kPerConnAutodiscoveryFlags;
}

}  // namespace sim
}  // namespace os
