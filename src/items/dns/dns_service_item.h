// Item 3: the adapter's DNS servers and name resolution. The check flags a configured DNS server
// that lies in the suspicious DNS server list and, when the web is unreachable, a failing name
// resolution. The repair flushes the resolver cache and points the adapter's DNS back to DHCP or
// to the public resolver 114.114.114.114 with netsh, depending on how the adapter is addressed
// and on what the connection and DHCP items found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "items/dns/dns_black_list.h"
#include "items/net_fix_item.h"

namespace QV {

class QVNetFixDNSService final : public QVRefCountImpl1<INetFixItem> {
 public:
  enum : std::uint32_t {
    kBlackDnsServer = catalogue::dns::kSuspiciousServer,     // a configured DNS server is in the suspicious list
    kResolutionFailed = catalogue::dns::kResolutionFailed,   // the web was unreachable and a name did not resolve
  };
  // What Repair reports when the adapter is missing or the chosen step failed.
  static constexpr std::uint32_t kRepairFailed = catalogue::dns::kRepairFailed;

  // Reads the suspicious DNS server list once.
  QVNetFixDNSService();

  void* DeletingDestructor(unsigned flags) override;
  // Keeps the fault words given for the connection item (1) and the DHCP item (2).
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override;
  void Check(std::uint32_t* fault) override;
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override;

  // address in host byte order.
  bool IsInBlackList(std::uint32_t address) const;

  // The DNS server texts of the interface, the first record always included.
  static bool GetAdapterDnsServers(std::uint32_t adapterIndex, std::vector<std::string>* servers);
  // Flushes the resolver cache and resolves one of the web portals' names.
  static bool TestDnsResolve();
  // DnsFlushResolverCache when dnsapi has it; silent otherwise.
  static void FlushDnsCache();
  // netsh ... dhcp, or else an empty NameServer value in the interface's key.
  static bool SetDnsToDhcp(const std::wstring& adapterName);
  // netsh ... static 114.114.114.114.
  static bool SetDnsToStatic(const std::wstring& adapterName);
  // Starts netsh for the adapter's connection name and waits 2 s. False when the name is unknown
  // or unsafe to pass, or when netsh is missing.
  static bool SetDnsByNetsh(const std::wstring& adapterName, bool dhcp);

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVNetFixDNSService() = default;

  void LoadBlackList();

  BlackList blackList_;
  std::uint32_t connectionResult_ = 0;
  std::uint32_t dhcpResult_ = 0;
};

}  // namespace QV
