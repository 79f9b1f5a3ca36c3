/*
 * Sends WinINet's query and set option calls through the current machine's internet options. The
 * entry point in wininet.dll is looked up again on every call.
 */
#include "items/proxy/wininet_library.h"

#include "os/machine.h"
#include "support/library_cache.h"

namespace QV {
namespace {

constexpr const wchar_t* kWinInet = L"wininet.dll";

// One option call through the entry point just looked up; the seam guards WinINet itself.
bool RunOptionCall(const char* entry, os::PerConnOptionList* query, const os::PerConnOptionList* list,
                   std::uint32_t option, std::uint32_t length) {
  try {
    const os::EntryPoint fn = LookUpEntryPoint(kWinInet, entry);
    // A missing library or entry point ends the call as a failure before anything is read or
    // written.
    if (fn == nullptr) return false;
    os::InternetOptions& options = os::CurrentMachine().internet();
    // A non-null query selects the query. Otherwise a non-null list selects a per-connection set,
    // and with neither the bare option is set with no buffer, so length matters only to the first
    // two.
    if (query != nullptr) return options.CallQueryPerConnectionOptions(fn, query, length);
    if (list != nullptr) return options.CallSetPerConnectionOptions(fn, option, *list, length);
    return options.CallSetOption(fn, option);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool WinInetLibrary::QueryOption(os::PerConnOptionList* list, std::uint32_t length) {
  return RunOptionCall("InternetQueryOptionW", list, nullptr, os::kInternetOptionPerConnectionOption, length);
}

bool WinInetLibrary::SetOption(std::uint32_t option, const os::PerConnOptionList* list, std::uint32_t length) {
  return RunOptionCall("InternetSetOptionW", nullptr, list, option, length);
}

}  // namespace QV
