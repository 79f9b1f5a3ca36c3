// The simulated machine's netsh.exe: carries out the command lines the repairs give it, as
// Windows does, and nothing else. A command line netsh would refuse, or one naming a connection
// that no adapter has, changes nothing; every run says what it did.
//
//   interface ip set address "NAME" dhcp       DHCP on for the connection, a lease from its server
//   interface ip set dns "NAME" dhcp           DNS servers from the connection's lease
//   interface ip set dns "NAME" static ADDRESS the one DNS server ADDRESS
//   interface ip reset ipset.log               the IP stack reset, complete after a restart
//   interface ip reset > ipset.log             the same, as the strong repair words it after XP
//   winsock reset                              the Winsock catalogue reset, complete after a restart
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace os {
namespace sim {

class SimDhcpClient;
class SimNetwork;
class SimRegistry;

class SimNetsh {
 public:
  SimNetsh(SimNetwork& network, SimRegistry& registry, SimDhcpClient& dhcp)
      : network_(network), registry_(registry), dhcp_(dhcp) {}

  // True when file names netsh.exe (its last path component, without regard to case).
  static bool IsNetsh(const std::wstring& file);
  // Carries out one run of netsh with these parameters; what it did, as a text.
  std::wstring Run(const std::wstring& parameters);

  // What waits for Windows to restart: "IP stack", "Winsock catalogue", in the order reset, once each.
  std::vector<std::wstring> restartPending();

 private:
  std::wstring SetAddressDhcp(const std::wstring& connection);
  std::wstring SetDns(const std::wstring& connection, const std::wstring* staticAddress);
  std::wstring MarkRestart(const std::wstring& what);

  SimNetwork& network_;
  SimRegistry& registry_;
  SimDhcpClient& dhcp_;
  std::mutex lock_;
  std::vector<std::wstring> restartPending_;
};

}  // namespace sim
}  // namespace os
