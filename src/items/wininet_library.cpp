#include "items/wininet_library.h"

#include "os/machine.h"
#include "support/library_cache.h"

namespace QV {
namespace {

constexpr const wchar_t* kWinInet = L"wininet.dll";

// One option call, run by the guard; abandoning it where an exception was raised leaks nothing
// of the module's.
struct OptionCall {
  os::InternetOptions* options;
  os::EntryPoint fn;
  std::uint32_t option;
  os::PerConnOptionList* query;       // a query when set
  const os::PerConnOptionList* list;  // else a setting with this list, or with no buffer
  std::uint32_t length;
  bool ok;
};

void RunOptionCall(void* context) {
  OptionCall& call = *static_cast<OptionCall*>(context);
  if (call.query != nullptr) {
    call.ok = call.options->CallQueryPerConnectionOptions(call.fn, call.query, call.length);
  } else if (call.list != nullptr) {
    call.ok = call.options->CallSetPerConnectionOptions(call.fn, call.option, *call.list, call.length);
  } else {
    call.ok = call.options->CallSetOption(call.fn, call.option);
  }
}

bool RunGuarded(const char* entry, OptionCall call) {
  call.fn = LookUpEntryPoint(kWinInet, entry);
  if (call.fn == nullptr) return false;
  call.options = &os::CurrentMachine().internet();
  call.ok = false;
  return os::CurrentMachine().system().CallGuarded(&RunOptionCall, &call) && call.ok;
}

}  // namespace

bool WinInetLibrary::QueryOption(os::PerConnOptionList* list, std::uint32_t length) {
  return RunGuarded("InternetQueryOptionW",
                    OptionCall{nullptr, nullptr, os::kInternetOptionPerConnectionOption, list, nullptr, length, false});
}

bool WinInetLibrary::SetOption(std::uint32_t option, const os::PerConnOptionList* list, std::uint32_t length) {
  return RunGuarded("InternetSetOptionW", OptionCall{nullptr, nullptr, option, nullptr, list, length, false});
}

}  // namespace QV
