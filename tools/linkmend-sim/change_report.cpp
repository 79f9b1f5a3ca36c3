// The change report: what the passes changed, as text for people and as JSON.
#include "change_report.h"

#include <cstdio>

#include "os/services.h"
#include "utf.h"

namespace linkmend_sim {
namespace {

// Values 0 and 1 are matched as literals. Any value without a name prints in decimal, so 7 gives
// "7".
std::string StartTypeName(std::uint32_t startType) {
  switch (startType) {
    case 0: return "boot";
    case 1: return "system";
    case os::kServiceAutoStart: return "auto";
    case os::kServiceDemandStart: return "manual";
    case os::kServiceDisabled: return "disabled";
  }
  return std::to_string(startType);
}

std::string StateName(std::uint32_t state) {
  switch (state) {
    case os::kServiceStopped: return "stopped";
    case os::kServiceStartPending: return "start-pending";
    case os::kServiceStopPending: return "stop-pending";
    case os::kServiceRunning: return "running";
  }
  // Unknown states fall back to decimal in the same way.
  return std::to_string(state);
}

std::string ServiceText(const ServiceSnapshot& service) {
  // A snapshot with no start type means the service is not installed, and its state is not shown.
  if (!service.startType) return "not installed";
  return StartTypeName(*service.startType) + ", " + StateName(service.state);
}

std::string Hex(std::uint32_t value) {
  char text[16];
  // Digits are upper case, so 0x84 prints "0x84" and 255 prints "0xFF". Sixteen chars fit "0x"
  // plus eight digits and the terminator.
  std::snprintf(text, sizeof(text), "0x%X", value);
  return text;
}

std::string CommandLine(const LaunchedProgram& program) {
  // A space and the parameters follow the file only when parameters are present. A present but
  // empty parameter string still adds the space.
  return program.file + (program.parameters ? " " + *program.parameters : std::string());
}

bool SameValue(const std::optional<os::RegValue>& a, const std::optional<os::RegValue>& b) {
  // Two absent values count as equal, and an absent value never equals a present one. Otherwise
  // both the type and the raw bytes must match, so strings that differ only in their terminator
  // differ.
  if (!a || !b) return !a && !b;
  return a->type == b->type && a->data == b->data;
}

}  // namespace

// Known string and multi-string types are decoded. A DWORD with exactly 4 bytes prints in hex.
// Anything else, including a DWORD of another size, falls to the byte dump below.
std::string FormatRegValue(const std::optional<os::RegValue>& value) {
  if (!value) return "(absent)";
  switch (value->type) {
    case os::kRegSz:
    case os::kRegExpandSz:
      return std::string(value->type == os::kRegSz ? "REG_SZ" : "REG_EXPAND_SZ") + " \"" +
             Narrow(os::RegDataString(value->data)) + "\"";
    case os::kRegMultiSz: {
      std::string text = "REG_MULTI_SZ [";
      bool first = true;
      for (const std::wstring& item : os::RegDataMultiString(value->data)) {
        text += (first ? "\"" : ", \"") + Narrow(item) + "\"";
        first = false;
      }
      return text + "]";
    }
    case os::kRegDword:
      if (value->data.size() == 4) return "REG_DWORD " + Hex(os::RegDataDword(value->data));
      // A wrongly sized DWORD leaves the switch here and is dumped byte by byte.
      break;
  }
  std::string text = "type " + std::to_string(value->type) + ", " + std::to_string(value->data.size()) + " bytes:";
  for (std::uint8_t byte : value->data) {
    char hex[4];
    // Each byte takes " %02X", which is three chars plus the terminator. Bytes {1, 2} of type 4
    // give "type 4, 2 bytes: 01 02".
    std::snprintf(hex, sizeof(hex), " %02X", byte);
    text += hex;
  }
  return text;
}

// Sections come in a fixed order: registry, programs, network calls, adapters, restart pending,
// hosts file, service, proxy flags. Network calls and restart pending appear only when there is
// something to list, and empty lists say so on their heading line.
std::string ChangesText(const MachineChanges& changes) {
  std::string text = "What the passes changed on the simulated machine\n";
  text += "  Registry values written:";
  if (changes.registry.empty()) text += " none";
  text += "\n";
  for (const RegistryChange& change : changes.registry) {
    text += "    " + change.value + "\n";
    // Entries whose value ended up the same are still listed, marked unchanged, with the after
    // value shown.
    if (SameValue(change.before, change.after)) {
      text += "      unchanged: " + FormatRegValue(change.after) + "\n";
    } else {
      std::string before = FormatRegValue(change.before);
      std::string after = FormatRegValue(change.after);
      // Values that read alike but differ in their bytes (a string with or without its
      // terminator) show their sizes.
      if (before == after) {
        // Equal text with SameValue false means both values are present, since only an absent
        // value renders as "(absent)". Both optionals therefore hold values here.
        before += " (" + std::to_string(change.before->data.size()) + " bytes)";
        after += " (" + std::to_string(change.after->data.size()) + " bytes)";
      }
      text += "      before: " + before + "\n";
      text += "      after:  " + after + "\n";
    }
  }
  text += "  Programs started:";
  if (changes.programs.empty()) text += " none";
  text += "\n";
  // Set when any program has no outcome, so the note about recorded programs prints once after the
  // whole list.
  bool recordedOnly = false;
  for (const LaunchedProgram& program : changes.programs) {
    text += "    " + CommandLine(program) + "\n";
    if (program.outcome) {
      text += "      -> " + *program.outcome + "\n";
    } else {
      recordedOnly = true;
    }
  }
  if (recordedOnly) text += "    (a program without a \"->\" line is recorded, not carried out)\n";
  if (!changes.leaseCalls.empty() || changes.dnsCacheFlushes != 0) {
    text += "  Network calls:\n";
    // Outcomes are paired with calls by index and may be fewer. A call with a missing or empty
    // outcome gets no arrow line.
    for (std::size_t i = 0; i < changes.leaseCalls.size(); ++i) {
      text += "    " + changes.leaseCalls[i] + "\n";
      if (i < changes.leaseOutcomes.size() && !changes.leaseOutcomes[i].empty()) {
        text += "      -> " + changes.leaseOutcomes[i] + "\n";
      }
    }
    if (changes.dnsCacheFlushes != 0) {
      text += "    DNS resolver cache flushed " + std::to_string(changes.dnsCacheFlushes) +
              (changes.dnsCacheFlushes == 1 ? " time\n" : " times\n");
    }
  }
  text += "  Adapters:";
  if (changes.adapters.empty()) text += " unchanged";
  text += "\n";
  for (const AdapterChange& adapter : changes.adapters) {
    text += "    \"" + adapter.connection + "\"\n";
    text += "      before: " + adapter.before + "\n";
    text += "      after:  " + adapter.after + "\n";
  }
  if (!changes.restartPending.empty()) {
    std::string pending;
    // Items are joined with ", ", so {"a", "b"} gives "a, b".
    for (const std::string& what : changes.restartPending) pending += (pending.empty() ? "" : ", ") + what;
    text += "  Restart pending: " + pending + " reset by netsh, complete when Windows restarts\n";
  }
  text += "  Hosts file " + changes.hostsPath + ": ";
  // The hosts file is unchanged only with no diff lines and the same encoding. A change of
  // encoding alone prints "before -> after" and no diff lines.
  if (changes.hostsDiff.empty() && changes.hostsEncodingBefore == changes.hostsEncodingAfter) {
    text += "unchanged\n";
  } else {
    text += changes.hostsEncodingBefore == changes.hostsEncodingAfter
                ? changes.hostsEncodingBefore + "\n"
                : changes.hostsEncodingBefore + " -> " + changes.hostsEncodingAfter + "\n";
    for (const std::string& line : changes.hostsDiff) text += "    " + line + "\n";
  }
  const std::string serviceBefore = ServiceText(changes.serviceBefore);
  const std::string serviceAfter = ServiceText(changes.serviceAfter);
  // The service name comes from the before snapshot. The states are compared as rendered text.
  text += "  Service " + changes.serviceBefore.name + ": " +
          (serviceBefore == serviceAfter ? serviceAfter + " (unchanged)" : serviceBefore + " -> " + serviceAfter) + "\n";
  text += "  Proxy flags of the default connection: " +
          (changes.proxyFlagsBefore == changes.proxyFlagsAfter
               ? Hex(changes.proxyFlagsAfter) + " (unchanged)"
               : Hex(changes.proxyFlagsBefore) + " -> " + Hex(changes.proxyFlagsAfter)) +
          "\n";
  return text;
}

// Mirrors the text report, but every list is kept even when empty and absent values become null
// instead of "(absent)". Registry entries are not marked as unchanged. Lease calls and outcomes
// are separate arrays that pair up by index.
Json::Value ChangesJson(const MachineChanges& changes) {
  Json::Value json(Json::objectValue);
  Json::Value& registry = json["registry"] = Json::Value(Json::arrayValue);
  for (const RegistryChange& change : changes.registry) {
    Json::Value entry;
    entry["value"] = change.value;
    entry["before"] = change.before ? Json::Value(FormatRegValue(change.before)) : Json::Value();
    entry["after"] = change.after ? Json::Value(FormatRegValue(change.after)) : Json::Value();
    registry.append(entry);
  }
  Json::Value& programs = json["programs"] = Json::Value(Json::arrayValue);
  for (const LaunchedProgram& program : changes.programs) {
    Json::Value entry;
    entry["verb"] = program.verb;
    entry["file"] = program.file;
    entry["parameters"] = program.parameters ? Json::Value(*program.parameters) : Json::Value();
    entry["directory"] = program.directory ? Json::Value(*program.directory) : Json::Value();
    entry["show_command"] = program.showCommand;
    entry["command_line"] = CommandLine(program);
    entry["outcome"] = program.outcome ? Json::Value(*program.outcome) : Json::Value();
    programs.append(entry);
  }
  Json::Value& leases = json["lease_calls"] = Json::Value(Json::arrayValue);
  for (const std::string& call : changes.leaseCalls) leases.append(call);
  Json::Value& leaseOutcomes = json["lease_outcomes"] = Json::Value(Json::arrayValue);
  for (const std::string& outcome : changes.leaseOutcomes) leaseOutcomes.append(outcome);
  Json::Value& adapters = json["adapters"] = Json::Value(Json::arrayValue);
  for (const AdapterChange& adapter : changes.adapters) {
    Json::Value entry;
    entry["connection"] = adapter.connection;
    entry["before"] = adapter.before;
    entry["after"] = adapter.after;
    adapters.append(entry);
  }
  Json::Value& pending = json["restart_pending"] = Json::Value(Json::arrayValue);
  for (const std::string& what : changes.restartPending) pending.append(what);
  // The count is stored as an unsigned JSON integer.
  json["dns_cache_flushes"] = static_cast<Json::UInt>(changes.dnsCacheFlushes);
  Json::Value& hosts = json["hosts_file"];
  hosts["path"] = changes.hostsPath;
  hosts["encoding_before"] = changes.hostsEncodingBefore;
  hosts["encoding_after"] = changes.hostsEncodingAfter;
  hosts["diff"] = Json::Value(Json::arrayValue);
  for (const std::string& line : changes.hostsDiff) hosts["diff"].append(line);
  // The service object is keyed by the service's name under "services".
  Json::Value& service = json["services"][changes.serviceBefore.name];
  service["before"] = ServiceText(changes.serviceBefore);
  service["after"] = ServiceText(changes.serviceAfter);
  // Proxy flags are stored as raw numbers, not as the hex text of ChangesText.
  json["proxy_flags"]["before"] = changes.proxyFlagsBefore;
  json["proxy_flags"]["after"] = changes.proxyFlagsAfter;
  return json;
}

}  // namespace linkmend_sim
