/*
 * Keeps WinINet's per-connection proxy options in the simulated registry and answers the option
 * calls from them. Every call or accessor takes lock_, reads the whole record with LoadLocked,
 * changes the map, and writes the whole record back with StoreLocked. The option calls first pass
 * Enter, which gates them on the simulated system, and only then take the lock. Set-up and
 * inspection write without the recorded registry calls. Option calls go through them, so they show
 * up as the machine's own writes.
 */
#include "os/sim/sim_internet_options.h"

#include "os/sim/sim_kernel.h"
#include "os/sim/sim_registry.h"
#include "os/sim/sim_system.h"
#include "os/types.h"

namespace os {
namespace sim {

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const wchar_t* kConnectionsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr const wchar_t* kDefaultConnection = L"DefaultConnectionSettings";
constexpr std::uint32_t kSettingsVersion = 0x46;
// The three text options, in the order their length-prefixed units follow the flags in the binary
// record, for both parsing and writing.
constexpr std::uint32_t kTextOptions[] = {kPerConnProxyServer, kPerConnProxyBypass, kPerConnAutoconfigUrl};

// Appends value little-endian: 9 becomes 09 00 00 00.
void PutDword(std::vector<std::uint8_t>* bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<std::uint8_t>(value >> shift));
}

bool TakeDword(const std::vector<std::uint8_t>& bytes, std::size_t* at, std::uint32_t* value) {
  // When *at already lies past the end, the unsigned difference wraps to a huge value and the
  // first test passes, so the second test is what rejects it.
  if (bytes.size() - *at < 4 || *at > bytes.size()) return false;
  *value = 0;
  // Reads little-endian, with the byte at *at + 3 most significant: 09 00 00 00 gives 9.
  for (int i = 3; i >= 0; --i) *value = (*value << 8) | bytes[*at + static_cast<std::size_t>(i)];
  *at += 4;
  return true;
}

}  // namespace

SimInternetOptions::SimInternetOptions(SimKernel& kernel, SimRegistry& registry, SimSystem& system)
    : kernel_(kernel), registry_(registry), system_(system) {}

// Seeds all five known options so later at() lookups find each one, then overlays whatever the
// stored record holds.
std::map<std::uint32_t, PerConnOption> SimInternetOptions::LoadLocked() {
  std::map<std::uint32_t, PerConnOption> options;
  for (std::uint32_t option : {kPerConnFlags, kPerConnProxyServer, kPerConnProxyBypass, kPerConnAutoconfigUrl,
                               kPerConnAutodiscoveryFlags}) {
    options[option].option = option;
  }
  options[kPerConnFlags].number = kProxyTypeDirect | kProxyTypeAutoDetect;
  const std::optional<RegValue> stored = registry_.Get(HkeyCurrentUser(), kConnectionsKey, kDefaultConnection);
  if (!stored) return options;
  const std::vector<std::uint8_t>& bytes = stored->data;
  std::size_t at = 0;
  std::uint32_t version = 0;
  std::uint32_t counter = 0;
  std::uint32_t flags = 0;
  // The version and counter are read only to step past them; a record shorter than three dwords
  // leaves every default in place.
  if (!TakeDword(bytes, &at, &version) || !TakeDword(bytes, &at, &counter) || !TakeDword(bytes, &at, &flags)) {
    return options;
  }
  options[kPerConnFlags].number = flags;
  for (std::uint32_t option : kTextOptions) {
    std::uint32_t length = 0;
    // The length counts bytes, not characters. TakeDword has ensured at <= size, so the
    // subtraction cannot wrap. A truncated record returns the options parsed so far, keeping the
    // flags and any earlier texts.
    if (!TakeDword(bytes, &at, &length) || length > bytes.size() - at) return options;
    // A zero length leaves the text absent, so an empty string stored by a set call loads back as
    // no text.
    if (length > 0) {
      std::vector<std::uint8_t> units(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
      options[option].text = RegDataString(units);
    }
    at += length;
  }
  std::uint32_t discovery = 0;
  // An older, shorter record without the trailing dword keeps the default detection flags.
  if (TakeDword(bytes, &at, &discovery)) options[kPerConnAutodiscoveryFlags].number = discovery;
  return options;
}

void SimInternetOptions::StoreLocked(const std::map<std::uint32_t, PerConnOption>& options, bool recorded) {
  std::vector<std::uint8_t> bytes;
  PutDword(&bytes, kSettingsVersion);
  // The counter belongs to this object, not to the stored record. It rises on every store,
  // recorded or not, and the first store writes 1.
  PutDword(&bytes, ++counter_);
  PutDword(&bytes, options.at(kPerConnFlags).number);
  for (std::uint32_t option : kTextOptions) {
    std::vector<std::uint8_t> units;
    if (options.at(option).text) {
      units = RegStringData(*options.at(option).text);
      units.resize(units.size() - 2);  // without the terminator
    }
    // A byte count, matching what LoadLocked reads. Absent text writes a length of 0.
    PutDword(&bytes, static_cast<std::uint32_t>(units.size()));
    bytes.insert(bytes.end(), units.begin(), units.end());
  }
  PutDword(&bytes, options.at(kPerConnAutodiscoveryFlags).number);

  struct Legacy {
    const wchar_t* name;
    std::optional<RegValue> value;
  };
  const auto text = [&](std::uint32_t option) -> std::optional<RegValue> {
    if (!options.at(option).text) return std::nullopt;
    return RegValue{kRegSz, RegStringData(*options.at(option).text)};
  };
  // ProxyEnable is 1 exactly when the flags include kProxyTypeProxy. A text option without text
  // yields no value, and that value is then removed.
  const Legacy legacy[] = {
      {L"ProxyEnable",
       RegValue{kRegDword, RegDwordData((options.at(kPerConnFlags).number & kProxyTypeProxy) != 0 ? 1 : 0)}},
      {L"ProxyServer", text(kPerConnProxyServer)},
      {L"ProxyOverride", text(kPerConnProxyBypass)},
      {L"AutoConfigURL", text(kPerConnAutoconfigUrl)},
  };
  // Unrecorded set-up writes straight into the registry's data without going through its API
  // calls.
  if (!recorded) {
    registry_.Put(HkeyCurrentUser(), kConnectionsKey, kDefaultConnection, RegValue{kRegBinary, bytes});
    for (const Legacy& value : legacy) {
      if (value.value) registry_.Put(HkeyCurrentUser(), kSettingsKey, value.name, *value.value);
      else registry_.Remove(HkeyCurrentUser(), kSettingsKey, value.name);
    }
    return;
  }
  // The registry calls below may change the thread's last error; it is restored at the end so the
  // store leaves it as it was.
  const std::uint32_t lastError = kernel_.GetLastError();
  registry_.SHSetValue(HkeyCurrentUser(), kConnectionsKey, kDefaultConnection, kRegBinary, bytes);
  RegKey key = nullptr;
  // The key is opened only for deleting values. If it cannot be opened, absent values are left as
  // they are while present ones are still written.
  const bool opened = registry_.OpenKey(HkeyCurrentUser(), kSettingsKey, kKeySetValue, &key) == kErrorSuccess;
  for (const Legacy& value : legacy) {
    // Deletes only a value that exists, so clearing an already absent value makes no delete call.
    if (value.value) {
      registry_.SHSetValue(HkeyCurrentUser(), kSettingsKey, value.name, value.value->type, value.value->data);
    } else if (opened && registry_.Get(HkeyCurrentUser(), kSettingsKey, value.name)) {
      registry_.DeleteValue(key, value.name);
    }
  }
  if (opened) registry_.CloseKey(key);
  kernel_.SetLastError(lastError);
}

// The entry point's call as the guard runs it: a raising call answers false.
bool SimInternetOptions::Enter(EntryPoint fn, const char* entry) {
  struct Call {
    SimSystem* system;
    EntryPoint fn;
    const char* entry;
    bool entered;
  } call{&system_, fn, entry, false};
  // The callback captures nothing; it gets its inputs and returns its result through the Call
  // block passed as context. The call counts only if the guard completed and EnterCall agreed.
  const bool completed = system_.CallGuarded(
      [](void* context) {
        Call& c = *static_cast<Call*>(context);
        c.entered = c.system->EnterCall(c.fn, c.entry);
      },
      &call);
  return completed && call.entered;
}

bool SimInternetOptions::CallQueryPerConnectionOptions(EntryPoint fn, PerConnOptionList* list, std::uint32_t length) {
  // The entry check comes before the lock and the buffer checks. A failed entry returns false with
  // whatever error the system set.
  if (!Enter(fn, "InternetQueryOptionW")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (length < kPerConnOptionListSize) {
    kernel_.SetLastError(kErrorInsufficientBuffer);
    return false;
  }
  // The answer is built in a copy, so on an unknown option the caller's list changes only in
  // optionError.
  PerConnOptionList answer = *list;
  const std::map<std::uint32_t, PerConnOption> stored = LoadLocked();
  for (std::size_t i = 0; i < answer.options.size(); ++i) {
    PerConnOption& option = answer.options[i];
    if (!IsKnownOption(option.option)) {
      // Holds the index of the first unknown option: for options {flags, unknown} it is 1.
      list->optionError = static_cast<std::uint32_t>(i);
      kernel_.SetLastError(kErrorInvalidParameter);
      return false;
    }
    // Only the default connection is configured; a named one answers as a new, direct one.
    option = answer.connection ? PerConnOption{option.option, option.option == kPerConnFlags ? kProxyTypeDirect : 0,
                                               std::nullopt}
                               : stored.at(option.option);
  }
  *list = answer;
  // The error is set to success explicitly, because loading through the registry does not clear an
  // earlier one.
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimInternetOptions::CallSetPerConnectionOptions(EntryPoint fn, std::uint32_t option, const PerConnOptionList& list,
                                                     std::uint32_t length) {
  if (!Enter(fn, "InternetSetOptionW")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  // This entry accepts only the per-connection option with a large enough list; other option
  // numbers go to CallSetOption.
  if (option != kInternetOptionPerConnectionOption || length < kPerConnOptionListSize) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return false;
  }
  // Every option is checked before any is applied, so one unknown option leaves the stored
  // settings untouched.
  for (const PerConnOption& value : list.options) {
    if (!IsKnownOption(value.option)) {
      kernel_.SetLastError(kErrorInvalidParameter);
      return false;
    }
  }
  // A named connection is accepted and recorded but stores nothing, in line with the query
  // answering it as new.
  if (!list.connection) {
    std::map<std::uint32_t, PerConnOption> options = LoadLocked();
    for (const PerConnOption& value : list.options) {
      PerConnOption& stored = options[value.option];
      if (IsTextOption(value.option)) {
        stored.text = value.text;
      } else {
        stored.number = value.number;
      }
    }
    StoreLocked(options, true);
  }
  // Recorded after success, for named and default connections alike.
  setOptions_.push_back(option);
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

bool SimInternetOptions::CallSetOption(EntryPoint fn, std::uint32_t option) {
  if (!Enter(fn, "InternetSetOptionW")) return false;
  std::lock_guard<std::mutex> hold(lock_);
  // Only the refresh and settings-changed notifications are accepted; they change no stored
  // option.
  if (option != kInternetOptionRefresh && option != kInternetOptionSettingsChanged) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return false;
  }
  setOptions_.push_back(option);
  kernel_.SetLastError(kErrorSuccess);
  return true;
}

// Set-up store: a single load, change and unrecorded store done under the lock.
void SimInternetOptions::SetFlags(std::uint32_t flags) {
  std::lock_guard<std::mutex> hold(lock_);
  std::map<std::uint32_t, PerConnOption> options = LoadLocked();
  options[kPerConnFlags].number = flags;
  StoreLocked(options, false);
}

void SimInternetOptions::SetText(std::uint32_t option, const std::optional<std::wstring>& text) {
  std::lock_guard<std::mutex> hold(lock_);
  std::map<std::uint32_t, PerConnOption> options = LoadLocked();
  options[option].text = text;
  StoreLocked(options, false);
}

std::uint32_t SimInternetOptions::flags() {
  std::lock_guard<std::mutex> hold(lock_);
  return LoadLocked().at(kPerConnFlags).number;
}

std::optional<std::wstring> SimInternetOptions::text(std::uint32_t option) {
  std::lock_guard<std::mutex> hold(lock_);
  // operator[] on the loaded copy answers no text for an option LoadLocked did not seed, instead
  // of throwing.
  return LoadLocked()[option].text;
}

std::vector<std::uint32_t> SimInternetOptions::setOptions() {
  std::lock_guard<std::mutex> hold(lock_);
  return setOptions_;
}

bool SimInternetOptions::IsTextOption(std::uint32_t option) {
  return option == kPerConnProxyServer || option == kPerConnProxyBypass || option == kPerConnAutoconfigUrl;
}

// An inclusive range, so any option numbered from kPerConnFlags to kPerConnAutodiscoveryFlags
// counts as known.
bool SimInternetOptions::IsKnownOption(std::uint32_t option) {
  return option >= kPerConnFlags && option <= kPerConnAutodiscoveryFlags;
}

}  // namespace sim
}  // namespace os
