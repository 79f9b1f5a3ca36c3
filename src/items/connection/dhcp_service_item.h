// Item 2: whether the selected adapter can get its address by DHCP: its "EnableDHCP" value, the
// "Dhcp" service's state and its "DependOnService" list; for a static adapter, whether the
// gateway answers instead. The repair rewrites the dependency list, sets the service to start
// automatically and starts it, and switches the adapter back to DHCP.
#pragma once

#include <string>

#include "items/net_fix_item.h"

namespace QV {

class QVNetFixDHCPService final : public QVRefCountImpl1<INetFixItem> {
 public:
  enum : std::uint32_t {
    kAdapterNotDhcp = catalogue::dhcp_service::kAdapterNotDhcp,         // DHCP disabled, or a static gateway unusable
    kBadDependencies = catalogue::dhcp_service::kBadDependencies,       // "DependOnService" is not the expected list
    kServiceNotRunning = catalogue::dhcp_service::kServiceNotRunning,   // neither running nor starting
  };
  // The repair's word when the service was reconfigured but did not reach the running state.
  static constexpr std::uint32_t kServiceNotStarted = catalogue::dhcp_service::kServiceNotStarted;

  void* DeletingDestructor(unsigned flags) override;
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override;
  // Skipped (0) when the adapter link item found the web reachable in this pass.
  void Check(std::uint32_t* fault) override;
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override;

  // False only when the service was queried and found neither running nor starting.
  bool IsDhcpServiceRunning();
  // Whether the first three strings of "DependOnService" are this Windows' expected list.
  bool CheckDependOnService();
  // Sets the service to start automatically and starts it when stopped; ORs kServiceNotRunning
  // or kServiceNotStarted into *result.
  bool SetDhcpServiceAutoStart(std::uint32_t* result);
  // Hands the selected adapter's address and DNS back to DHCP: netsh, then the interface key.
  bool SwitchAdapterToDhcp();
  // Runs netsh's "set address" and "set dns" with "dhcp" for the adapter's connection.
  bool SetDhcpByNetsh(const std::wstring& adapterName);

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVNetFixDHCPService() = default;
};

}  // namespace QV
