/*
 * Compares two simulated machines, one freshly built from a scenario and one on which the passes
 * ran, and gathers their differences into a MachineChanges. CollectChanges takes most lists from
 * what the after machine logged: registry writes, shell launches, lease calls, netsh restart items
 * and DNS flushes. It looks up both machines only for the registry values those logs name.
 * Adapters, the Dhcp service and proxy flags are compared by reading both machines' state. The
 * hosts file's after bytes are decoded back into lines by DecodeHostsFile and set against the
 * scenario's lines with LineDiff.
 */
#include "machine_changes.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "machine_builder.h"
#include "os/registry.h"
#include "utf.h"

namespace linkmend_sim {
namespace {

// Unchanged hosts lines shown around each change.
constexpr std::size_t kHostsDiffContext = 2;

// Upper-cases ASCII letters only, so registry paths differing just in letter case count as one
// value when duplicates are dropped; every other byte, including UTF-8 sequences, passes through
// unchanged.
std::string Folded(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return folded;
}

// "HKLM\\path\\name" as root, path and name.
std::optional<os::RegValue> ValueAt(os::sim::SimMachine& machine, const std::wstring& described) {
  // Splits at the first and the last backslash, so "HKLM\A\B\Name" gives root "HKLM", path "A\B"
  // and name "Name". With no backslash, or only one, root and name would share it, and the result
  // is nullopt. Any root other than HKCU is read from HKLM.
  const std::size_t rootEnd = described.find(L'\\');
  const std::size_t nameStart = described.rfind(L'\\');
  if (rootEnd == std::wstring::npos || nameStart == rootEnd) return std::nullopt;
  const std::wstring root = described.substr(0, rootEnd);
  const os::RegKey key = root == L"HKCU" ? os::HkeyCurrentUser() : os::HkeyLocalMachine();
  return machine.sim_registry().Get(key, described.substr(rootEnd + 1, nameStart - rootEnd - 1),
                                    described.substr(nameStart + 1));
}

// Dhcp's start type and state as the machine holds them; a missing service leaves startType
// nullopt and state 0.
ServiceSnapshot SnapshotService(os::sim::SimMachine& machine) {
  ServiceSnapshot snapshot;
  snapshot.name = Narrow(kDhcpServiceName);
  const std::optional<os::sim::SimServices::Service> service = machine.sim_services().Get(kDhcpServiceName);
  if (service) {
    snapshot.startType = service->startType;
    snapshot.state = service->state;
  }
  return snapshot;
}

// Every adapter's configuration as IP Helper reports it, by instance name.
std::map<std::string, std::string> AdapterConfigurations(os::sim::SimMachine& machine) {
  std::map<std::string, std::string> configurations;
  std::vector<os::AdapterInfo> adapters;
  std::uint32_t needed = 0;
  // Asks with a buffer size of 1 << 24 so that one call suffices. Any result other than success
  // yields an empty map, and CollectChanges then reports no adapter change.
  if (machine.sim_network().GetAdaptersInfo(1u << 24, &adapters, &needed) != os::kErrorSuccess) return configurations;
  for (const os::AdapterInfo& adapter : adapters) {
    std::string text = adapter.dhcpEnabled ? "DHCP " : "static ";
    const os::IpAddrString address = adapter.ipAddressList.empty() ? os::IpAddrString{"0.0.0.0", "0.0.0.0"}
                                                                   : adapter.ipAddressList.front();
    text += address.ipAddress + "/" + address.ipMask;
    const bool gateway = !adapter.gatewayList.empty() && adapter.gatewayList.front().ipAddress != "0.0.0.0";
    text += gateway ? ", gateway " + adapter.gatewayList.front().ipAddress : std::string(", no gateway");
    std::string dns;
    // DNS servers come from the network's per-interface list rather than from the adapter record,
    // space-separated in their order; an empty list shows as "none".
    for (const std::string& server : machine.sim_network().DnsServers(adapter.index)) {
      dns += (dns.empty() ? "" : " ") + server;
    }
    text += ", DNS " + (dns.empty() ? std::string("none") : dns);
    // Keyed by adapterName, which CollectChanges matches against each scenario Adapter's name.
    configurations[adapter.adapterName] = text;
  }
  return configurations;
}

// These names match the ones DecodeHostsFile writes, so CollectChanges can compare the scenario's
// encoding with the decoded one as plain strings; "?" is returned only for a value outside the
// enum.
std::string EncodingName(HostsEncoding encoding) {
  switch (encoding) {
    case HostsEncoding::kAnsi: return "ansi";
    case HostsEncoding::kUtf8: return "utf-8";
    case HostsEncoding::kUtf8Bom: return "utf-8-bom";
    case HostsEncoding::kUtf16Le: return "utf-16le";
    case HostsEncoding::kUtf16Be: return "utf-16be";
  }
  return "?";
}

// Splits at LF and drops one trailing CR per line, so both CR LF and bare LF end a line. A final
// terminator yields no empty last line: "a\r\nb\r\n" gives {"a", "b"}. Empty lines in the middle
// are kept. Each line is narrowed to UTF-8.
std::vector<std::string> SplitCrLfLines(const std::wstring& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(Narrow(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> LineDiff(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                  std::size_t context) {
  const std::size_t n = before.size();
  const std::size_t m = after.size();
  // common[i][j]: the longest common subsequence of before[i..] and after[j..].
  std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
  // Filled from the bottom right, so each cell's neighbours below and to the right are already
  // set; row n and column m stay 0. The table holds (n+1)(m+1) counters, so memory grows with the
  // product of the two lengths.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[i][j] = before[i] == after[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::vector<std::string> full;
  std::size_t i = 0;
  std::size_t j = 0;
  // Walks both lists once and takes equal lines as common. Otherwise it steps past the line whose
  // skipping keeps the longer common rest; on a tie it removes, so a replaced line shows as "-
  // old" before "+ new". Example: {"a","a"} against {"a"} gives "  a", "- a".
  while (i < n || j < m) {
    if (i < n && j < m && before[i] == after[j]) {
      full.push_back("  " + before[i++]);
      ++j;
    } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
      full.push_back("- " + before[i++]);
    } else {
      full.push_back("+ " + after[j++]);
    }
  }
  // Unchanged lines are kept within context lines of a change; a gap between changes shows as
  // "  ...", unchanged lines before the first and after the last change beyond that are left out.
  std::vector<bool> keep(full.size(), false);
  // Marks each change together with up to context lines on either side. With context 1 and the 12
  // full entries of the test's ten-line example, changes at indices 1, 2, 9 and 10 keep 0-3 and
  // 8-11; indices 4-7 later collapse into a single "  ...".
  for (std::size_t k = 0; k < full.size(); ++k) {
    // Every entry starts with its two-character marker, so the first character tells a change from
    // a common line.
    if (full[k][0] == ' ') continue;
    const std::size_t from = k < context ? 0 : k - context;
    const std::size_t to = std::min(full.size(), k + context + 1);
    for (std::size_t l = from; l < to; ++l) keep[l] = true;
  }
  std::vector<std::string> diff;
  for (std::size_t k = 0; k < full.size(); ++k) {
    if (keep[k]) {
      diff.push_back(full[k]);
    } else if (!diff.empty() && diff.back() != "  ...") {
      diff.push_back("  ...");
    }
  }
  // Removes the marker a trailing run of unchanged lines leaves, so the diff ends at the last
  // change's context; with no change at all nothing is kept and the result is empty.
  if (!diff.empty() && diff.back() == "  ...") diff.pop_back();
  return diff;
}

std::vector<std::string> DecodeHostsFile(const std::string& bytes, std::string* encoding) {
  // compare clamps to the string's length, so input shorter than a mark simply fails to match it;
  // an empty input decodes as "ansi" with no lines.
  auto starts = [&](const char* mark, std::size_t length) { return bytes.compare(0, length, mark, length) == 0; };
  if (starts("\xFF\xFE", 2)) {
    *encoding = "utf-16le";
    return SplitCrLfLines(FromUtf16Bytes(bytes.substr(2), false));
  }
  if (starts("\xFE\xFF", 2)) {
    *encoding = "utf-16be";
    return SplitCrLfLines(FromUtf16Bytes(bytes.substr(2), true));
  }
  if (starts("\xEF\xBB\xBF", 3)) {
    *encoding = "utf-8-bom";
    return SplitCrLfLines(Widen(bytes.substr(3)));
  }
  *encoding = "ansi";
  std::wstring text;
  for (char c : bytes) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return SplitCrLfLines(text);
}

MachineChanges CollectChanges(const Scenario& scenario, os::sim::SimMachine& before, os::sim::SimMachine& after) {
  MachineChanges changes;
  std::set<std::string> seen;
  // Takes every registry write the after machine logged, deletions included, deduplicated
  // case-insensitively in order of first write. A value written twice is listed once, with its
  // state on the before machine and its final state on the after machine. A deleted value has an
  // after of nullopt.
  for (const std::wstring& write : after.sim_registry().writes()) {
    if (!seen.insert(Folded(Narrow(write))).second) continue;
    changes.registry.push_back(RegistryChange{Narrow(write), ValueAt(before, write), ValueAt(after, write)});
  }
  // Launches are copied in order; optional parts stay nullopt when the launch gave none.
  for (const os::sim::SimShell::Launch& launch : after.sim_shell().launches()) {
    LaunchedProgram program;
    program.verb = Narrow(launch.verb);
    program.file = Narrow(launch.file);
    if (launch.parameters) program.parameters = Narrow(*launch.parameters);
    if (launch.directory) program.directory = Narrow(*launch.directory);
    program.showCommand = launch.showCommand;
    if (launch.outcome) program.outcome = Narrow(*launch.outcome);
    changes.programs.push_back(program);
  }
  for (const std::wstring& call : after.sim_network().leaseCalls()) changes.leaseCalls.push_back(Narrow(call));
  for (const std::wstring& outcome : after.sim_network().leaseOutcomes()) changes.leaseOutcomes.push_back(Narrow(outcome));
  const std::map<std::string, std::string> adaptersBefore = AdapterConfigurations(before);
  const std::map<std::string, std::string> adaptersAfter = AdapterConfigurations(after);
  // Only adapters named in the scenario are compared. An entry appears only for an adapter present
  // on both machines whose text differs, labelled by its connection name.
  for (const Adapter& adapter : scenario.adapters) {
    const auto was = adaptersBefore.find(adapter.name);
    const auto is = adaptersAfter.find(adapter.name);
    if (was == adaptersBefore.end() || is == adaptersAfter.end() || was->second == is->second) continue;
    changes.adapters.push_back(AdapterChange{adapter.connectionName, was->second, is->second});
  }
  for (const std::wstring& pending : after.sim_netsh().restartPending()) changes.restartPending.push_back(Narrow(pending));
  changes.dnsCacheFlushes = after.sim_network().dnsCacheFlushes();

  changes.hostsPath = Narrow(kHostsPath);
  // The before side is the scenario's own lines and encoding rather than decoded bytes; the built
  // bytes serve only to tell whether the file changed.
  changes.hostsEncodingBefore = EncodingName(scenario.hosts.encoding);
  const std::string beforeBytes = before.sim_files().FileBytes(kHostsPath);
  // A deleted hosts file shows every scenario line as removed.
  if (!after.sim_files().Exists(kHostsPath)) {
    changes.hostsEncodingAfter = "absent";
    changes.hostsDiff = LineDiff(scenario.hosts.lines, {}, kHostsDiffContext);
  } else {
    const std::string afterBytes = after.sim_files().FileBytes(kHostsPath);
    // Identical bytes leave hostsDiff empty and keep the before encoding's name.
    if (afterBytes == beforeBytes) {
      changes.hostsEncodingAfter = changes.hostsEncodingBefore;
    } else {
      changes.hostsDiff =
          LineDiff(scenario.hosts.lines, DecodeHostsFile(afterBytes, &changes.hostsEncodingAfter), kHostsDiffContext);
      // Without a byte-order mark the bytes alone do not tell UTF-8 from the ANSI code page.
      if (changes.hostsEncodingAfter == "ansi" && changes.hostsEncodingBefore == "utf-8") {
        changes.hostsEncodingAfter = "utf-8";
      }
    }
  }

  // The service and the proxy flags are read from both machines directly, so their changes show
  // even though no log records them.
  changes.serviceBefore = SnapshotService(before);
  changes.serviceAfter = SnapshotService(after);
  changes.proxyFlagsBefore = before.sim_internet().flags();
  changes.proxyFlagsAfter = after.sim_internet().flags();
  return changes;
}

}  // namespace linkmend_sim
