/*
 * Carries out netsh command lines by exact, case-sensitive text matching. Run takes the two reset
 * forms and winsock reset verbatim, and splits set address and set dns lines into a quoted
 * connection name and a tail. SetAddressDhcp and SetDns resolve the name to an adapter through the
 * network, then either write the registry and the adapter's DNS list or hand the switch to the
 * DHCP client. MarkRestart records resets under lock_, which restartPending reads. Every path
 * returns a text saying what happened.
 */
#include "os/sim/sim_netsh.h"

#include <optional>

#include "os/network.h"
#include "os/registry.h"
#include "os/sim/sim_dhcp_client.h"
#include "os/sim/sim_fold.h"
#include "os/sim/sim_network.h"
#include "os/sim/sim_registry.h"

namespace os {
namespace sim {
namespace {

constexpr const wchar_t* kInterfacesKey = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr const wchar_t* kRefused = L"refused: netsh does not accept this command line; nothing changed";

bool StartsWith(const std::wstring& text, const std::wstring& head) { return text.compare(0, head.size(), head) == 0; }

// The quoted connection name at the start of rest and what follows its closing quote. False when
// there is no closing quote, or when a backslash stands before it (the argument rules would read
// the quote as part of the name).
bool SplitQuotedName(const std::wstring& rest, std::wstring* name, std::wstring* tail) {
  if (rest.empty() || rest[0] != L'"') return false;
  // The search starts at 1, so close is at least 1 and rest[close - 1] is in range; for "" dhcp
  // the name is empty and the tail is " dhcp".
  const std::size_t close = rest.find(L'"', 1);
  if (close == std::wstring::npos || rest[close - 1] == L'\\') return false;
  *name = rest.substr(1, close - 1);
  *tail = rest.substr(close + 1);
  return true;
}

// Four decimal numbers from 0 to 255 joined by dots, as netsh takes an address.
bool IsDottedAddress(const std::wstring& text) {
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    std::size_t digits = 0;
    unsigned value = 0;
    // Reading stops after a fourth digit, so value stays small and the check below rejects a part
    // such as 1234.
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 4) {
      value = value * 10 + static_cast<unsigned>(text[i] - L'0');
      ++digits;
      ++i;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (parts < 4) {
      if (i >= text.size() || text[i] != L'.') return false;
      ++i;
    }
  }
  // Trailing text fails here; 114.114.114 has already failed at the missing dot after its third
  // part.
  return i == text.size();
}

std::string Narrow(const std::wstring& text) {
  std::string narrow;
  // Each wide character is cut to one byte; the only text passed in has passed IsDottedAddress, so
  // it holds digits and dots.
  for (wchar_t c : text) narrow.push_back(static_cast<char>(c));
  return narrow;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring Joined(const std::vector<std::string>& servers) {
  // Example: {"a", "b"} gives "a, b"; no servers gives "none".
  if (servers.empty()) return L"none";
  std::wstring joined;
  for (const std::string& server : servers) joined += (joined.empty() ? L"" : L", ") + Wide(server);
  return joined;
}

}  // namespace

bool SimNetsh::IsNetsh(const std::wstring& file) {
  const std::size_t slash = file.find_last_of(L"\\/");
  // Both C:\Windows\System32\netsh.exe and plain netsh.exe reduce to netsh.exe before folding.
  return FoldName(slash == std::wstring::npos ? file : file.substr(slash + 1)) == L"NETSH.EXE";
}

std::wstring SimNetsh::Run(const std::wstring& parameters) {
  // Whole-line comparisons: extra spaces, other letter case or extra words such as winsock reset
  // catalog fall through to kRefused.
  if (parameters == L"interface ip reset ipset.log" || parameters == L"interface ip reset > ipset.log") {
    return MarkRestart(L"IP stack");
  }
  if (parameters == L"winsock reset") return MarkRestart(L"Winsock catalogue");

  const std::wstring addressHead = L"interface ip set address ";
  const std::wstring dnsHead = L"interface ip set dns ";
  std::wstring name;
  std::wstring tail;
  if (StartsWith(parameters, addressHead)) {
    // Only " dhcp" may follow the name, so a static address for the interface is refused.
    if (!SplitQuotedName(parameters.substr(addressHead.size()), &name, &tail) || tail != L" dhcp") return kRefused;
    return SetAddressDhcp(name);
  }
  if (StartsWith(parameters, dnsHead)) {
    if (!SplitQuotedName(parameters.substr(dnsHead.size()), &name, &tail)) return kRefused;
    if (tail == L" dhcp") return SetDns(name, nullptr);
    const std::wstring staticHead = L" static ";
    // Exactly one space may precede the address; a second space leaves the address starting with a
    // space, which IsDottedAddress rejects.
    if (!StartsWith(tail, staticHead)) return kRefused;
    const std::wstring address = tail.substr(staticHead.size());
    if (!IsDottedAddress(address)) return kRefused;
    return SetDns(name, &address);
  }
  return kRefused;
}

std::wstring SimNetsh::SetAddressDhcp(const std::wstring& connection) {
  const std::optional<std::string> adapterName = network_.AdapterOfConnection(connection);
  if (!adapterName) return L"changed nothing: no connection is named \"" + connection + L"\"";
  const std::optional<AdapterInfo> adapter = network_.FindAdapter(*adapterName);
  // An adapter the network cannot find falls through to SwitchToDhcp.
  if (adapter && adapter->dhcpEnabled != 0) return L"changed nothing: DHCP is already enabled on this interface";
  return dhcp_.SwitchToDhcp(*adapterName);
}

std::wstring SimNetsh::SetDns(const std::wstring& connection, const std::wstring* staticAddress) {
  const std::optional<std::string> adapterName = network_.AdapterOfConnection(connection);
  if (!adapterName) return L"changed nothing: no connection is named \"" + connection + L"\"";
  const std::optional<AdapterInfo> adapter = network_.FindAdapter(*adapterName);
  if (!adapter) return L"changed nothing: no connection is named \"" + connection + L"\"";
  const std::wstring key = kInterfacesKey + Wide(*adapterName);
  // A static server is written even when the DHCP Client service is stopped.
  if (staticAddress != nullptr) {
    registry_.PutString(HkeyLocalMachine(), key, L"NameServer", *staticAddress);
    network_.SetDnsServers(adapter->index, {Narrow(*staticAddress)});
    return L"DNS server set: " + *staticAddress;
  }
  // Checked before any write, so a refused DHCP switch leaves NameServer and the DNS list as they
  // were.
  if (!dhcp_.ServiceRunning()) return L"changed nothing: the DHCP Client service is not running";
  // An empty NameServer replaces any static server before the lease's servers are applied.
  registry_.PutString(HkeyLocalMachine(), key, L"NameServer", L"");
  const std::vector<std::string> servers = dhcp_.LeaseDnsServers(*adapterName);
  network_.SetDnsServers(adapter->index, servers);
  return L"DNS servers from DHCP: " + Joined(servers);
}

std::wstring SimNetsh::MarkRestart(const std::wstring& what) {
  std::lock_guard<std::mutex> hold(lock_);
  bool marked = false;
  // The scan keeps one entry per reset, in first-reset order; a repeated reset still reports the
  // same text.
  for (const std::wstring& pending : restartPending_) marked = marked || pending == what;
  if (!marked) restartPending_.push_back(what);
  return what + L" reset: complete when Windows restarts";
}

std::vector<std::wstring> SimNetsh::restartPending() {
  std::lock_guard<std::mutex> hold(lock_);
  // Returns a copy taken under the lock.
  return restartPending_;
}

}  // namespace sim
}  // namespace os
