// The scenario's machine on the simulated backend: adapters as IP Helper, the registry, NDIS and
// the router configuration see them; the "Dhcp" service and its dependencies; files, web,
// proxy settings and the Windows release.
#include "machine_builder.h"

#include <json/json.h>

#include "items/web/check_win_http.h"
#include "utf.h"

namespace linkmend_sim {
namespace {

// An adapter's TCP/IP interface key is this prefix followed by the adapter's name.
constexpr const wchar_t* kInterfacesKey = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr const wchar_t* kTcpipParameters = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr const wchar_t* kServicesKey = L"SYSTEM\\CurrentControlSet\\Services\\";
// Each adapter's class entry is this prefix followed by a four-digit number that AddAdapter
// derives from the adapter's position.
constexpr const wchar_t* kNetClassKey =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
constexpr const wchar_t* kNetworkCardsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\";
constexpr const wchar_t* kSystemDirectory = L"C:\\Windows\\System32\\";
constexpr const wchar_t* kSysnativeDirectory = L"C:\\Windows\\Sysnative\\";
constexpr const wchar_t* kDnsListPath = L"C:\\Program Files\\Orvo\\Linkmend\\Data\\AAD01.data";
constexpr const wchar_t* kAntiHijackPath = L"C:\\Users\\user\\AppData\\Roaming\\Sentrova\\Config\\DnsAntiHijack";
constexpr std::uint16_t kProcessorArchitectureAmd64 = 9;
// NDIS answers stored on the simulated device for the hardware and media status OIDs.
constexpr std::uint32_t kNdisHardwareStatusReady = 0;
constexpr std::uint32_t kNdisHardwareStatusNotReady = 4;
constexpr std::uint32_t kMediaConnected = 0;
constexpr std::uint32_t kMediaDisconnected = 1;
constexpr std::uint32_t kIfAdminStatusUp = 1;

struct Release {
  std::uint32_t major, minor, build;
  std::uint32_t reportedMajor, reportedMinor, reportedBuild;  // what GetVersionExW admits to
  std::uint16_t mshtmlMajor;                                   // the browser the release ships with
};

// For 8.1 and 10 the reported triple stays at 6.2.9200, while major, minor and build carry the
// real release. A value not listed falls back to Windows 7's numbers.
Release ReleaseOf(WindowsRelease release) {
  switch (release) {
    case WindowsRelease::kXp: return {5, 1, 2600, 5, 1, 2600, 6};
    case WindowsRelease::kVista: return {6, 0, 6002, 6, 0, 6002, 7};
    case WindowsRelease::k7: return {6, 1, 7601, 6, 1, 7601, 8};
    case WindowsRelease::k8: return {6, 2, 9200, 6, 2, 9200, 10};
    case WindowsRelease::k81: return {6, 3, 9600, 6, 2, 9200, 11};
    case WindowsRelease::k10: return {10, 0, 19045, 6, 2, 9200, 11};
  }
  return {6, 1, 7601, 6, 1, 7601, 8};
}

std::uint32_t IfType(AdapterType type) {
  switch (type) {
    case AdapterType::kEthernet: return os::kMibIfTypeEthernet;
    case AdapterType::kWireless: return os::kIfTypeIeee80211;
    case AdapterType::kPpp: return os::kMibIfTypePpp;
    case AdapterType::kLoopback: return os::kMibIfTypeLoopback;
    case AdapterType::kOther: return os::kMibIfTypeOther;
  }
  // Any type not matched maps to "other".
  return os::kMibIfTypeOther;
}

// Converts a scenario value to registry bytes with the os helpers. Strings and multi-strings are
// widened first.
os::RegValue ToRegValue(const RegistryValue& value) {
  os::RegValue result;
  switch (value.type) {
    case RegistryValue::Type::kSz:
    case RegistryValue::Type::kExpandSz:
      result.type = value.type == RegistryValue::Type::kSz ? os::kRegSz : os::kRegExpandSz;
      result.data = os::RegStringData(Widen(value.text));
      break;
    case RegistryValue::Type::kMultiSz: {
      std::vector<std::wstring> texts;
      for (const std::string& text : value.texts) texts.push_back(Widen(text));
      result.type = os::kRegMultiSz;
      result.data = os::RegMultiStringData(texts);
      break;
    }
    case RegistryValue::Type::kDword:
      result.type = os::kRegDword;
      result.data = os::RegDwordData(value.number);
      break;
  }
  return result;
}

// Sets only the text and leaves the type at RegistryValue's default.
RegistryValue Sz(const std::string& text) {
  RegistryValue value;
  value.text = text;
  return value;
}

RegistryValue MultiSz(const std::vector<std::string>& texts) {
  RegistryValue value;
  value.type = RegistryValue::Type::kMultiSz;
  value.texts = texts;
  return value;
}

RegistryValue Dword(std::uint32_t number) {
  RegistryValue value;
  value.type = RegistryValue::Type::kDword;
  value.number = number;
  return value;
}

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : separator) + text;
  return joined;
}

// The TCP/IP interface key of an adapter as Windows keeps it for a DHCP or a static adapter.
std::map<std::string, RegistryValue> InterfaceValues(const Adapter& adapter) {
  std::map<std::string, RegistryValue> values;
  // A DHCP adapter keeps its lease under the Dhcp* names, with an empty NameServer and
  // space-separated DNS servers. A static adapter stores multi-strings and comma-separated DNS
  // servers.
  values["EnableDHCP"] = Dword(adapter.dhcp ? 1 : 0);
  if (adapter.dhcp) {
    values["NameServer"] = Sz("");
    values["DhcpIPAddress"] = Sz(adapter.address);
    values["DhcpSubnetMask"] = Sz(adapter.mask);
    values["DhcpServer"] = Sz(adapter.dhcpServer);
    values["DhcpNameServer"] = Sz(Joined(adapter.dnsServers, " "));
    if (adapter.gateway) values["DhcpDefaultGateway"] = MultiSz({*adapter.gateway});
  } else {
    values["IPAddress"] = MultiSz({adapter.address});
    values["SubnetMask"] = MultiSz({adapter.mask});
    // A static adapter without a gateway still gets DefaultGateway, as an empty multi-string.
    values["DefaultGateway"] = MultiSz(adapter.gateway ? std::vector<std::string>{*adapter.gateway}
                                                       : std::vector<std::string>{});
    values["NameServer"] = Sz(Joined(adapter.dnsServers, ","));
  }
  // The scenario's own interface values are applied last, so they replace or add to the ones built
  // above.
  for (const auto& given : adapter.interfaceValues) values[given.first] = given.second;
  return values;
}

// What the DHCP server on the adapter's network hands out: the configuration the adapter holds
// when it is a lease of that server (its gateway answering ARP as the scenario says), else an
// address of the server's /24 network for the adapter's position, with the server as gateway,
// which answers ARP, and as DNS server.
os::sim::SimDhcpClient::Offer DhcpOffer(const Adapter& adapter, std::size_t position) {
  os::sim::SimDhcpClient::Offer offer;
  offer.server = adapter.dhcpServer;
  // Only a DHCP adapter whose address IsLeasedAddress accepts keeps its own configuration. Static
  // adapters always get the derived offer.
  if (adapter.dhcp && os::sim::IsLeasedAddress(adapter.address)) {
    offer.gatewayAnswersArp = adapter.gatewayAnswersArp;
    offer.address = adapter.address;
    offer.mask = adapter.mask;
    offer.gateway = adapter.gateway;
    offer.dnsServers = adapter.dnsServers;
    return offer;
  }
  offer.address = adapter.dhcpServer.substr(0, adapter.dhcpServer.rfind('.') + 1) + std::to_string(10 + position);
  offer.mask = "255.255.255.0";
  offer.gateway = adapter.dhcpServer;
  offer.dnsServers = {adapter.dhcpServer};
  return offer;
}

// Puts one adapter into every simulated view: adapter info, interface row, TCP/IP name and
// friendly name, DNS, ARP, NDIS device, DHCP offer and registry. The position is the adapter's
// index in the scenario. It sets the last address byte, the class and card numbers and the offered
// address.
void AddAdapter(const Adapter& adapter, std::size_t position, os::sim::SimMachine* machine) {
  os::sim::SimNetwork& network = machine->sim_network();
  os::sim::SimRegistry& registry = machine->sim_registry();
  const std::wstring name = Widen(adapter.name);

  os::AdapterInfo info;
  info.adapterName = adapter.name;
  info.description = adapter.description;
  // The last byte is position + 1, so the first adapter ends in 0x01.
  info.address = {0x00, 0x0C, 0x29, 0x5A, 0x10, static_cast<std::uint8_t>(position + 1)};
  info.index = adapter.index;
  info.type = IfType(adapter.type);
  info.dhcpEnabled = adapter.dhcp ? 1 : 0;
  info.ipAddressList = {{adapter.address, adapter.mask}};
  info.gatewayList = {{adapter.gateway.value_or("0.0.0.0"), adapter.gateway ? "255.255.255.255" : "0.0.0.0"}};
  info.dhcpServer = {adapter.dhcp ? adapter.dhcpServer : std::string(), "255.255.255.255"};
  network.AddAdapter(info);

  os::IfRow row;
  row.index = adapter.index;
  row.type = info.type;
  row.adminStatus = kIfAdminStatusUp;
  // Only disconnected media reports the interface as disconnected. A device that does not answer
  // still shows as operational here.
  row.operStatus =
      adapter.media == MediaState::kDisconnected ? os::kIfOperStatusDisconnected : os::kIfOperStatusOperational;
  row.description = adapter.description;
  network.AddIfRow(row);

  // The TCP/IP interface name and the device path below both derive from the adapter's name, so
  // lookups by either route reach the same adapter.
  const std::wstring tcpipName = L"\\DEVICE\\TCPIP_" + name;
  network.AddInterface(os::InterfaceEntry{adapter.index, tcpipName});
  network.SetFriendlyName(tcpipName, Widen(adapter.connectionName));
  network.SetDnsServers(adapter.index, adapter.dnsServers);
  // The gateway becomes an ARP neighbour only when there is one and the scenario says it answers.
  if (adapter.gateway && adapter.gatewayAnswersArp) network.AddArpNeighbour(network.InetAddr(*adapter.gateway));

  os::sim::SimNetwork::Device device;
  // kNoAnswer stores no value for the media OID, so the query finds no status. Hardware status is
  // always set.
  if (adapter.media != MediaState::kNoAnswer) {
    device.oids[os::kOidGenMediaConnectStatus] =
        adapter.media == MediaState::kConnected ? kMediaConnected : kMediaDisconnected;
  } else {
    device.oids[os::kOidGenMediaConnectStatus] = std::nullopt;
  }
  device.oids[os::kOidGenHardwareStatus] = adapter.hardwareReady ? kNdisHardwareStatusReady : kNdisHardwareStatusNotReady;
  network.SetDevice(L"\\\\.\\" + name, device);
  machine->sim_dhcp_client().SetOffer(adapter.name, DhcpOffer(adapter, position));

  for (const auto& value : InterfaceValues(adapter)) {
    registry.Put(os::HkeyLocalMachine(), kInterfacesKey + name, Widen(value.first), ToRegValue(value.second));
  }
  wchar_t number[8];
  // "%04u" of position + 7: position 0 gives "0007". The class entry and the network card key are
  // written only when the scenario supplies them, and the card key uses the plain number "7".
  std::swprintf(number, 8, L"%04u", static_cast<unsigned>(position + 7));
  const std::wstring classEntry = kNetClassKey + std::wstring(number);
  if (adapter.characteristics) {
    registry.PutString(os::HkeyLocalMachine(), classEntry, L"NetCfgInstanceId", name);
    registry.PutString(os::HkeyLocalMachine(), classEntry, L"DriverDesc", Widen(adapter.description));
    registry.PutDword(os::HkeyLocalMachine(), classEntry, L"Characteristics", *adapter.characteristics);
  }
  if (adapter.networkCard) {
    const std::wstring card = kNetworkCardsKey + std::to_wstring(position + 7);
    registry.PutString(os::HkeyLocalMachine(), card, L"ServiceName", name);
    registry.PutString(os::HkeyLocalMachine(), card, L"Description", Widen(adapter.description));
  }
}

void AddNetwork(const Scenario& scenario, os::sim::SimMachine* machine) {
  os::sim::SimNetwork& network = machine->sim_network();
  // Adapters are added in scenario order, so each gets its list index as position.
  for (std::size_t i = 0; i < scenario.adapters.size(); ++i) AddAdapter(scenario.adapters[i], i, machine);
  for (const Adapter& adapter : scenario.adapters) {
    // The best interface is set for each adapter whose name matches. With no match it is never
    // set.
    if (scenario.bestRoute && adapter.name == *scenario.bestRoute) network.SetBestInterface(adapter.index);
  }
  // The local host name resolves to the first adapter's address, as the resolver knows itself.
  if (!scenario.adapters.empty()) {
    network.SetHostAddresses("simhost", {network.InetAddr(scenario.adapters.front().address)});
  }
}

void AddWeb(const Web& web, os::sim::SimMachine* machine) {
  // Probe host i resolves to 10.20.30.(i + 1) when names resolve. A per-host entry in byPortal
  // overrides web.portals, and the scenario's status goes into every answer.
  for (int i = 0; i < QV::kProbeHostCount; ++i) {
    const std::wstring host = QV::kProbeHosts[i];
    if (web.namesResolve) {
      const std::string address = "10.20.30." + std::to_string(i + 1);
      machine->sim_network().SetHostAddresses(Narrow(host), {machine->sim_network().InetAddr(address)});
    }
    os::sim::SimWeb::HostAnswer answer;
    answer.status = web.status;
    const auto given = web.byPortal.find(Narrow(host));
    switch (given == web.byPortal.end() ? web.portals : given->second) {
      case WebAnswer::kAnswers: answer.kind = os::sim::SimWeb::HostAnswer::kResponds; break;
      case WebAnswer::kRefuses: answer.kind = os::sim::SimWeb::HostAnswer::kRefuses; break;
      case WebAnswer::kTimesOut: answer.kind = os::sim::SimWeb::HostAnswer::kTimesOut; break;
      // An unresolved host skips SetHostAnswer, so it gets no answer at all.
      case WebAnswer::kUnresolved: continue;
    }
    machine->sim_web().SetHostAnswer(host, answer);
  }
}

void AddProxy(const Proxy& proxy, os::sim::SimMachine* machine) {
  auto wide = [](const std::optional<std::string>& text) {
    return text ? std::optional<std::wstring>(Widen(*text)) : std::nullopt;
  };
  os::sim::SimInternetOptions& options = machine->sim_internet();
  // The per-connection options receive all three texts whatever the flags are.
  options.SetFlags(proxy.flags);
  options.SetText(os::kPerConnProxyServer, wide(proxy.server));
  options.SetText(os::kPerConnProxyBypass, wide(proxy.bypass));
  options.SetText(os::kPerConnAutoconfigUrl, wide(proxy.autoconfigUrl));
  // WinHTTP reads the same settings of the current user.
  os::IeProxyConfig config;
  // The WinHTTP copy includes the autoconfig URL only with the auto-proxy flag, and server and
  // bypass only with the proxy flag.
  config.autoDetect = (proxy.flags & os::kProxyTypeAutoDetect) != 0;
  if (proxy.flags & os::kProxyTypeAutoProxyUrl) config.autoConfigUrl = wide(proxy.autoconfigUrl);
  if (proxy.flags & os::kProxyTypeProxy) {
    config.proxy = wide(proxy.server);
    config.proxyBypass = wide(proxy.bypass);
  }
  machine->sim_web().SetIeProxyConfig(config);
}

void AddDhcpService(const Scenario& scenario, os::sim::SimMachine* machine) {
  const DhcpService& dhcp = scenario.dhcpService;
  os::sim::SimServices& services = machine->sim_services();
  // These dependency services are added even when the DHCP service itself is absent.
  for (const wchar_t* dependency : {L"Tcpip", L"Afd", L"NetBT", L"NSI", L"Tdx"}) {
    services.AddService(dependency, os::sim::SimServices::Service());
  }
  if (!dhcp.present) return;
  os::sim::SimServices::Service service;
  // Any start other than auto or manual becomes disabled, and any state other than running becomes
  // stopped.
  service.startType = dhcp.start == StartType::kAuto     ? os::kServiceAutoStart
                      : dhcp.start == StartType::kManual ? os::kServiceDemandStart
                                                         : os::kServiceDisabled;
  service.state = dhcp.state == ServiceState::kRunning ? os::kServiceRunning : os::kServiceStopped;
  // Clearing startMs is the only change from a default Service when the scenario says the service
  // does not start.
  if (!dhcp.starts) service.startMs = std::nullopt;
  service.displayName = L"DHCP Client";
  services.AddService(kDhcpServiceName, service);
  const std::wstring key = kServicesKey + std::wstring(kDhcpServiceName);
  machine->sim_registry().PutString(os::HkeyLocalMachine(), key, L"DisplayName", L"DHCP Client");
  if (!dhcp.dependOnAbsent) {
    // A given list replaces the release's stock dependencies, and an empty list is written as an
    // empty multi-string. With dependOnAbsent set, the value is not written at all.
    const std::vector<std::string> dependOn = dhcp.dependOn.value_or(StockDhcpDependencies(scenario.release));
    machine->sim_registry().Put(os::HkeyLocalMachine(), key, L"DependOnService", ToRegValue(MultiSz(dependOn)));
  }
}

void AddWindows(const Scenario& scenario, os::sim::SimMachine* machine) {
  const Release release = ReleaseOf(scenario.release);
  os::sim::SimVersion& version = machine->sim_version();
  // GetVersionExW gets the reported triple, while RtlGetVersion and kernel32's file version get
  // the real one. mshtml.dll gets the release's browser major with minor 0.
  version.SetVersionEx(release.reportedMajor, release.reportedMinor, release.reportedBuild);
  version.SetRtlGetVersion(release.major, release.minor, release.build);
  version.SetKernel32FileVersion(static_cast<std::uint16_t>(release.major), static_cast<std::uint16_t>(release.minor),
                                 static_cast<std::uint16_t>(release.build));
  version.SetFileVersion(L"mshtml.dll", release.mshtmlMajor, 0);
  // On x64 the machine reports an AMD64 native architecture and a WOW64 process.
  if (scenario.architecture == Architecture::kX64) {
    version.SetNativeProcessorArchitecture(kProcessorArchitectureAmd64);
    version.SetWow64(true);
  }
}

void AddTools(const Scenario& scenario, os::sim::SimMachine* machine) {
  std::vector<std::wstring> directories = {kSystemDirectory};
  // A 32-bit process on 64-bit Windows reaches the native system directory through its alias.
  if (scenario.architecture == Architecture::kX64) directories.push_back(kSysnativeDirectory);
  for (const std::wstring& directory : directories) {
    // The tools are written as empty files in each directory of the list.
    if (scenario.tools.netsh) machine->sim_files().PutFile(directory + L"netsh.exe", "");
    if (scenario.tools.regsvr32) machine->sim_files().PutFile(directory + L"regsvr32.exe", "");
  }
}

void AddHosts(const Scenario& scenario, os::sim::SimMachine* machine) {
  os::RegValue path;
  path.type = os::kRegExpandSz;
  path.data = os::RegStringData(L"%SystemRoot%\\System32\\drivers\\etc");
  // The path is stored as an expandable string with %SystemRoot% left unexpanded.
  machine->sim_registry().Put(os::HkeyLocalMachine(), kTcpipParameters, L"DataBasePath", path);
  machine->sim_files().PutFile(kHostsPath, EncodeHostsFile(scenario.hosts));
  // The pin file is written only when the scenario has pins.
  if (scenario.antiHijack.empty()) return;
  Json::Value pins(Json::arrayValue);
  for (const AntiHijackPin& pin : scenario.antiHijack) {
    Json::Value entry;
    entry["name"] = pin.name;
    entry["ip"] = pin.ip;
    pins.append(entry);
  }
  Json::StreamWriterBuilder writer;
  // Empty indentation keeps the JSON on one line, so it fits the single DnsConfigKey= line.
  writer["indentation"] = "";
  machine->sim_files().PutFile(kAntiHijackPath,
                               "[DnsConfigSection]\r\nDnsConfigKey=" + Json::writeString(writer, pins) + "\r\n");
}

}  // namespace

std::vector<std::string> StockDhcpDependencies(WindowsRelease release) {
  // XP gets its own stock list, and every other release gets the newer one.
  if (release == WindowsRelease::kXp) return {"Tcpip", "Afd", "NetBT"};
  return {"NSI", "Tdx", "Afd"};
}

std::string EncodeHostsFile(const HostsFile& hosts) {
  std::string text;
  // Every line ends with CRLF, the last one included.
  for (const std::string& line : hosts.lines) text += line + "\r\n";
  switch (hosts.encoding) {
    case HostsEncoding::kAnsi: {
      // Code page 1252 agrees with Latin-1 on the characters a hosts file holds.
      std::string bytes;
      // Characters above 0xFF become '?'. Everything else is written as one byte.
      for (wchar_t c : Widen(text)) bytes.push_back(static_cast<std::uint32_t>(c) < 0x100 ? static_cast<char>(c) : '?');
      return bytes;
    }
    case HostsEncoding::kUtf8: return text;
    case HostsEncoding::kUtf8Bom: return "\xEF\xBB\xBF" + text;
    // Each UTF-16 form gets its byte order mark, and the flag picks the byte order: true in the
    // big-endian case.
    case HostsEncoding::kUtf16Le: return "\xFF\xFE" + Utf16Bytes(Widen(text), false);
    case HostsEncoding::kUtf16Be: return "\xFE\xFF" + Utf16Bytes(Widen(text), true);
  }
  return text;
}

void BuildMachine(const Scenario& scenario, const std::string& dnsListBytes, os::sim::SimMachine* machine) {
  // Scenario registry entries are written after every other step, so an entry naming an interface
  // value or DependOnService is the last write to it.
  AddWindows(scenario, machine);
  AddNetwork(scenario, machine);
  AddWeb(scenario.web, machine);
  AddProxy(scenario.proxy, machine);
  AddDhcpService(scenario, machine);
  AddTools(scenario, machine);
  AddHosts(scenario, machine);
  // The DNS list is written only when the scenario asks for it and bytes were supplied.
  if (scenario.suspiciousDnsList && !dnsListBytes.empty()) machine->sim_files().PutFile(kDnsListPath, dnsListBytes);
  for (const RegistryEntry& entry : scenario.registry) {
    // Any root other than "HKCU" goes to HKEY_LOCAL_MACHINE.
    const os::RegKey root = entry.root == "HKCU" ? os::HkeyCurrentUser() : os::HkeyLocalMachine();
    machine->sim_registry().Put(root, Widen(entry.path), Widen(entry.name), ToRegValue(entry.value));
  }
}

}  // namespace linkmend_sim
