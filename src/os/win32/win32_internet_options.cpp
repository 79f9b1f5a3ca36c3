/*
 * Runs WinINet's option query and set through entry points the caller supplies, always with a null
 * internet handle and under the assembly exception guard, so a fault inside WinINet yields false.
 * A PerConnOptionList becomes an INTERNET_PER_CONN_OPTION_LISTW whose entries sit in a local
 * vector and point into the list's own strings. After a completed call the thread's last error is
 * put back; strings a query returns are copied out and freed with GlobalFree.
 */
#include "os/win32/win32_internet_options.h"

#include "os/win32/call_guarded.h"
#include "os/win32/windows_api.h"

#include <wininet.h>

#include <vector>

namespace os {
namespace win32 {
namespace {

using QueryOptionFn = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, LPDWORD);
using SetOptionFn = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, DWORD);

// The five per-connection options that travel as string pointers; RawList and the query's
// copy-back treat all others as DWORD numbers.
bool IsTextOption(std::uint32_t option) {
  return option == INTERNET_PER_CONN_PROXY_SERVER || option == INTERNET_PER_CONN_PROXY_BYPASS ||
         option == INTERNET_PER_CONN_AUTOCONFIG_URL || option == INTERNET_PER_CONN_AUTOCONFIG_SECONDARY_URL ||
         option == INTERNET_PER_CONN_AUTOCONFIG_LAST_DETECT_URL;
}

// The raw list over raw, whose entries point into list's strings.
INTERNET_PER_CONN_OPTION_LISTW RawList(const PerConnOptionList& list, std::vector<INTERNET_PER_CONN_OPTIONW>* raw) {
  raw->assign(list.options.size(), INTERNET_PER_CONN_OPTIONW{});
  for (std::size_t i = 0; i < list.options.size(); ++i) {
    const PerConnOption& option = list.options[i];
    (*raw)[i].dwOption = option.option;
    if (IsTextOption(option.option)) {
      (*raw)[i].Value.pszValue = option.text ? const_cast<LPWSTR>(option.text->c_str()) : nullptr;
    } else {
      (*raw)[i].Value.dwValue = option.number;
    }
  }
  INTERNET_PER_CONN_OPTION_LISTW header;
  ZeroMemory(&header, sizeof(header));
  header.dwSize = sizeof(header);
  header.pszConnection = list.connection ? const_cast<LPWSTR>(list.connection->c_str()) : nullptr;
  header.dwOptionCount = static_cast<DWORD>(raw->size());
  header.pOptions = raw->empty() ? nullptr : raw->data();
  return header;
}

// One InternetQueryOptionW or InternetSetOptionW call, run under the guard.
struct RawCall {
  EntryPoint fn;
  bool query;
  DWORD option;
  void* buffer;
  DWORD length;
  BOOL ok;
  DWORD error;
};

// Runs inside the guard and reads the last error right after the call, before anything else can
// change it, so CallWinInet can restore it.
void RunRawCall(void* context) {
  RawCall& call = *static_cast<RawCall*>(context);
  call.ok = call.query ? reinterpret_cast<QueryOptionFn>(call.fn)(nullptr, call.option, call.buffer, &call.length)
                       : reinterpret_cast<SetOptionFn>(call.fn)(nullptr, call.option, call.buffer, call.length);
  call.error = ::GetLastError();
}

// False when the call raised; otherwise the call's result, with its last error.
bool CallWinInet(RawCall* call) {
  call->ok = FALSE;
  call->error = 0;
  // A zero from the guard means an exception escaped; the last error is then not restored.
  if (linkmend_call_guarded(&RunRawCall, call) == 0) return false;
  ::SetLastError(call->error);
  return call->ok != FALSE;
}

}  // namespace

bool Win32InternetOptions::CallQueryPerConnectionOptions(EntryPoint fn, PerConnOptionList* list,
                                                         std::uint32_t length) {
  PerConnOptionList query = *list;
  // The request carries only the option ids: text entries go in as null pointers, numbers as 0.
  for (PerConnOption& option : query.options) option = PerConnOption{option.option, 0, std::nullopt};
  std::vector<INTERNET_PER_CONN_OPTIONW> raw;
  INTERNET_PER_CONN_OPTION_LISTW header = RawList(query, &raw);
  RawCall call{fn, true, INTERNET_OPTION_PER_CONNECTION_OPTION, &header, length, FALSE, 0};
  const BOOL ok = CallWinInet(&call) ? TRUE : FALSE;
  // Saved before the GlobalFree calls below, which may change it, and restored at the end.
  const DWORD error = ::GetLastError();
  PerConnOptionList answer = *list;
  // Runs on failure too, so any string WinINet did hand back is still copied and freed.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    PerConnOption& option = answer.options[i];
    if (IsTextOption(option.option)) {
      option.text = std::nullopt;
      if (raw[i].Value.pszValue != nullptr) {
        option.text = std::wstring(raw[i].Value.pszValue);
        ::GlobalFree(raw[i].Value.pszValue);
      }
    } else {
      option.number = raw[i].Value.dwValue;
    }
  }
  answer.optionError = header.dwOptionError;
  // Only a successful query replaces the caller's record; a failed one changes nothing but
  // optionError, the failing option's index.
  if (ok) {
    *list = answer;
  } else {
    list->optionError = header.dwOptionError;
  }
  ::SetLastError(error);
  return ok != FALSE;
}

// The caller's strings are passed in place, and length goes through as given rather than derived
// from the header.
bool Win32InternetOptions::CallSetPerConnectionOptions(EntryPoint fn, std::uint32_t option,
                                                       const PerConnOptionList& list, std::uint32_t length) {
  std::vector<INTERNET_PER_CONN_OPTIONW> raw;
  INTERNET_PER_CONN_OPTION_LISTW header = RawList(list, &raw);
  RawCall call{fn, false, option, &header, length, FALSE, 0};
  return CallWinInet(&call);
}

bool Win32InternetOptions::CallSetOption(EntryPoint fn, std::uint32_t option) {
  RawCall call{fn, false, option, nullptr, 0, FALSE, 0};
  return CallWinInet(&call);
}

}  // namespace win32
}  // namespace os
