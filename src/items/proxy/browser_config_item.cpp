/*
 * Reports whether the default connection's WinINet options send traffic through a proxy server or
 * a configuration script, and repairs that by storing the direct flag alone. Check queries all
 * five per-connection options in one call but reads only the flags. Repair acts only when the
 * check's fault carries kProxyInUse: it re-registers the browser components once, sets the flag,
 * then sends the settings-changed and refresh notices. WinInetLibrary wraps every WinINet call, so
 * a missing library, a missing entry point or a failing call arrives here as false.
 */
#include "items/proxy/browser_config_item.h"

#include <string>

#include "items/net_fix_item_util.h"
#include "items/proxy/wininet_library.h"
#include "support/destroy.h"
#include "support/log.h"
#include "support/text_util.h"

namespace QV {
namespace {

constexpr const wchar_t* kCheckFunction = L"QV::QVNetFixBrowserConfig::Check";
constexpr const wchar_t* kProxyFunction = L"QV::QVNetFixBrowserConfig::IsInternetOptionProxy";
// A manual proxy or a script URL counts, and automatic detection does not: 0x9 (direct plus
// detection) gives 0x9 & 0x6 = 0 and no fault, while 0x5 gives 0x4.
constexpr std::uint32_t kProxyFlags = os::kProxyTypeProxy | os::kProxyTypeAutoProxyUrl;

// The default connection's flags, read together with its four other options as one query.
bool QueryConnectionFlags(std::uint32_t* flags) {
  os::PerConnOptionList list;
  for (std::uint32_t option : {os::kPerConnAutoconfigUrl, os::kPerConnAutodiscoveryFlags, os::kPerConnFlags,
                               os::kPerConnProxyBypass, os::kPerConnProxyServer}) {
    list.options.push_back(os::PerConnOption{option, 0, std::nullopt});
  }
  if (!WinInetLibrary::QueryOption(&list, os::kPerConnOptionListSize)) return false;
  *flags = list.options[2].number;
  return true;
}

std::wstring ProxyFlagsText(std::uint32_t flags) {
  std::wstring text;
  FormatString(text, L"INTERNET_PER_CONN_FLAGS=0x%X", flags);
  return text;
}

}  // namespace

void* QVNetFixBrowserConfig::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixBrowserConfig::SetItemResult(std::int32_t, std::uint32_t) {}

void QVNetFixBrowserConfig::Check(std::uint32_t* fault) {
  *fault = 0;
  std::uint32_t flags = 0;
  if (!QueryConnectionFlags(&flags)) {
    QVNetFixItemUtil::MyOutput(L"InternetQueryOption error\r\n");
    LINKMEND_LOG(kLogLevelDetail, kCheckFunction, L"IsInternetOptionProxy RETURN FALSE");
    return;
  }
  if ((flags & kProxyFlags) == 0) {
    LINKMEND_LOG(kLogLevelDetail, kCheckFunction, L"IsInternetOptionProxy RETURN FALSE");
    return;
  }
  LINKMEND_LOG(kLogLevelStep, kProxyFunction, ProxyFlagsText(flags));
  LINKMEND_LOG(kLogLevelDetail, kCheckFunction, L"IsInternetOptionProxy RETURN TRUE");
  *fault |= kProxyInUse;
}

void QVNetFixBrowserConfig::Repair(std::uint32_t checkFault, std::uint32_t* result) {
  *result = 0;
  if ((checkFault & kProxyInUse) == 0) return;
  QVNetFixItemUtil::ReRegisterIEComponentsOnce();

  os::PerConnOptionList direct;
  direct.options.push_back(os::PerConnOption{os::kPerConnFlags, os::kProxyTypeDirect, std::nullopt});
  // When the set fails, the fault stays in the result and neither notice is sent.
  if (!WinInetLibrary::SetOption(os::kInternetOptionPerConnectionOption, &direct, os::kPerConnOptionListSize)) {
    *result |= kProxyInUse;
    return;
  }
  // Their answers change nothing: the connection is already direct.
  WinInetLibrary::SetOption(os::kInternetOptionSettingsChanged, nullptr, 0);
  WinInetLibrary::SetOption(os::kInternetOptionRefresh, nullptr, 0);
}

}  // namespace QV
