/*
 * Runs the DNS item. The constructor loads the suspicious server list once. Check reads the
 * selected adapter's DNS servers, flags the first one found in the list, and tests name resolution
 * only when the web is unreachable. Repair chooses between pointing DNS back to DHCP and setting
 * the public resolver through netsh. It decides from the adapter's EnableDHCP value and the
 * connection and DHCP fault words stored by SetItemResult, which are zero unless that was called
 * before. Every way flushes the resolver cache first; only the DHCP way falls back to writing an
 * empty NameServer value.
 */
#include "items/dns/dns_service_item.h"

#include <optional>

#include "items/connection/dhcp_service_places.h"
#include "items/web/check_win_http.h"
#include "items/net_fix_item_util.h"
#include "items/connection/netsh_name.h"
#include "items/web/network_reachable.h"
#include "os/machine.h"
#include "os/registry_key.h"
#include "support/code_page.h"
#include "support/destroy.h"
#include "support/library_cache.h"

namespace QV {
namespace {

// The server that SetDnsByNetsh passes after "static".
constexpr const wchar_t* kPublicResolver = L"114.114.114.114";
// How long SetDnsByNetsh sleeps after starting netsh.
constexpr std::uint32_t kNetshRunMs = 2000;

// The adapter's EnableDHCP value; 0 when it cannot be read.
std::uint32_t ReadEnableDhcp(const std::wstring& adapterName) {
  os::RegistryKey key;
  std::uint32_t value = 0;
  // A key that cannot be opened and a missing value both give 0, which Repair treats as a fixed
  // address.
  if (key.Open(os::HkeyLocalMachine(), kTcpipInterfacesKey + adapterName, os::kKeyQueryValue) != os::kErrorSuccess ||
      key.ReadValueDW(L"EnableDHCP", &value) != os::kErrorSuccess) {
    return 0;
  }
  return value;
}

}  // namespace

QVNetFixDNSService::QVNetFixDNSService() { LoadBlackList(); }

void* QVNetFixDNSService::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

void QVNetFixDNSService::LoadBlackList() {
  blackList_.clear();
  blackList_ = ReadBlackListFile();
}

bool QVNetFixDNSService::IsInBlackList(std::uint32_t address) const { return BlackListContains(blackList_, address); }

void QVNetFixDNSService::SetItemResult(std::int32_t itemId, std::uint32_t fault) {
  // Any other id is ignored. A later call for the same id overwrites the value, so a zero from a
  // later check clears an earlier fault.
  if (itemId == kItemConnect) connectionResult_ = fault;
  if (itemId == kItemDhcp) dhcpResult_ = fault;
}

void QVNetFixDNSService::Check(std::uint32_t* fault) {
  *fault = 0;
  NetAdapterRecord adapter;
  std::uint32_t adapterFaults = 0;
  // Without an adapter Check reports 0 and logs no step of its own.
  if (!QVNetFixItemUtil::FindNetAdapter(&adapter, &adapterFaults)) return;
  QVNetFixItemUtil::MyOutput(L"DNS检测，获取适配器成功\r\n");

  std::vector<std::string> servers;
  if (!GetAdapterDnsServers(adapter.IfIndex, &servers)) {
    QVNetFixItemUtil::MyOutput(L"获取DNS列表失败\r\n");
  } else {
    for (const std::string& server : servers) {
      if (IsInBlackList(InetAddrHostOrder(server))) {
        *fault |= kBlackDnsServer;
        QVNetFixItemUtil::MyOutput(L"存在黑DNS\r\n");
        break;
      }
    }
  }

  // A reachable web ends the check here, so the resolution test, and its cache flush, run only
  // when the web is unreachable.
  if (IsNetworkReachable()) return;
  QVNetFixItemUtil::MyOutput(L"网络不连通\r\n");
  if (TestDnsResolve()) return;
  QVNetFixItemUtil::MyOutput(L"DNS解析错误\r\n");
  *fault |= kResolutionFailed;
}

void QVNetFixDNSService::Repair(std::uint32_t checkFault, std::uint32_t* result) {
  *result = 0;
  // A zero fault returns before any adapter lookup or logging.
  if (checkFault == 0) return;
  NetAdapterRecord adapter;
  std::uint32_t adapterFaults = 0;
  if (!QVNetFixItemUtil::FindNetAdapter(&adapter, &adapterFaults)) {
    *result = kRepairFailed;
    return;
  }
  bool done = false;
  // A DHCP adapter goes back to DHCP when the connection or DHCP item found a fault, and gets the
  // public resolver when only DNS is wrong. A fixed address always gets the public resolver. For
  // example, EnableDHCP 1 with a connection result of 8 takes SetDnsToDhcp.
  if (ReadEnableDhcp(adapter.AdapterName) != 0) {
    if (connectionResult_ != 0 || dhcpResult_ != 0) {
      QVNetFixItemUtil::MyOutput(L"除了DNS外还有其它错误\r\n");
      done = SetDnsToDhcp(adapter.AdapterName);
    } else {
      QVNetFixItemUtil::MyOutput(L"只有DNS错误\r\n");
      done = SetDnsToStatic(adapter.AdapterName);
    }
  } else {
    done = SetDnsToStatic(adapter.AdapterName);
  }
  // Success leaves result at 0.
  if (!done) *result = kRepairFailed;
}

bool QVNetFixDNSService::GetAdapterDnsServers(std::uint32_t adapterIndex, std::vector<std::string>* servers) {
  os::Network& network = os::CurrentMachine().network();
  std::vector<os::IpAddrString> chain;
  std::uint32_t bufferSize = os::Network::kPerAdapterInfoSize;
  std::uint32_t neededSize = 0;
  // The first call uses the default size. On buffer overflow the reported size is used for one
  // retry. The second call always runs, so any other first error is simply met again.
  if (network.GetPerAdapterInfo(adapterIndex, bufferSize, &chain, &neededSize) == os::kErrorBufferOverflow) {
    bufferSize = neededSize;
  }
  if (network.GetPerAdapterInfo(adapterIndex, bufferSize, &chain, &neededSize) != os::kErrorSuccess) return false;
  // Every record's text is taken, the first one included even when empty.
  for (const os::IpAddrString& record : chain) servers->push_back(record.ipAddress);
  return true;
}

bool QVNetFixDNSService::TestDnsResolve() {
  FlushDnsCache();
  const std::wstring host = QVCheckWinHttp::PickProbeHost();
  const std::string name = WideToMultiByte(host.c_str(), -1, 0);
  std::vector<std::uint32_t> addresses;
  // Only success matters; the resolved addresses are discarded.
  return os::CurrentMachine().network().GetHostByName(name, &addresses);
}

void QVNetFixDNSService::FlushDnsCache() {
  // The entry point is looked up at run time. A missing library or function skips the flush
  // without any step text.
  const os::EntryPoint flush = LookUpEntryPoint(L"dnsapi.dll", "DnsFlushResolverCache");
  if (flush != nullptr) os::CurrentMachine().network().CallDnsFlushResolverCache(flush);
}

bool QVNetFixDNSService::SetDnsToDhcp(const std::wstring& adapterName) {
  FlushDnsCache();
  if (SetDnsByNetsh(adapterName, true)) return true;
  os::RegistryKey key;
  // netsh could not be started, so the interface key is written directly; failing to open it with
  // full access is the only failure of this way.
  if (key.Open(os::HkeyLocalMachine(), kTcpipInterfacesKey + adapterName, os::kKeyAllAccess) != os::kErrorSuccess) {
    return false;
  }
  // An empty string with its terminator and one spare zero character.
  key.WriteValue(L"NameServer", os::kRegSz, std::vector<std::uint8_t>(4, 0));
  // The write's result is not checked; an opened key counts as done.
  return true;
}

bool QVNetFixDNSService::SetDnsToStatic(const std::wstring& adapterName) {
  FlushDnsCache();
  return SetDnsByNetsh(adapterName, false);
}

bool QVNetFixDNSService::SetDnsByNetsh(const std::wstring& adapterName, bool dhcp) {
  std::wstring friendlyName;
  std::wstring netsh;
  if (!PrepareNetshForAdapter(adapterName, &friendlyName, &netsh)) return false;
  os::Machine& machine = os::CurrentMachine();
  // The connection name is quoted. PrepareNetshForAdapter has already refused names it will not
  // pass. Example: interface ip set dns "Local Area Connection" static 114.114.114.114.
  std::wstring parameters = L"interface ip set dns \"" + friendlyName;
  parameters += dhcp ? std::wstring(L"\" dhcp") : std::wstring(L"\" static ") + kPublicResolver;
  // Hidden window and no working directory. True is returned whatever netsh then does.
  machine.shell().ShellExecute(L"open", netsh, parameters, std::nullopt, os::kSwHide);
  machine.clock().Sleep(kNetshRunMs);
  return true;
}

}  // namespace QV
