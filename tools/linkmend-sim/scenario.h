// A scenario: the description of one customer's machine as the simulated machine can model it.
// Every field has a default that describes a healthy 32-bit Windows 7 machine with one wired
// adapter, so a scenario states only what is broken.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace linkmend_sim {

enum class WindowsRelease { kXp, kVista, k7, k8, k81, k10 };
enum class Architecture { kX86, kX64 };
enum class AdapterType { kEthernet, kWireless, kPpp, kLoopback, kOther };
enum class MediaState { kConnected, kDisconnected, kNoAnswer };
enum class WebAnswer { kAnswers, kRefuses, kTimesOut, kUnresolved };
enum class HostsEncoding { kAnsi, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };
enum class StartType { kAuto, kManual, kDisabled };
enum class ServiceState { kRunning, kStopped };

// A registry value as a scenario gives it.
struct RegistryValue {
  enum class Type { kSz, kExpandSz, kMultiSz, kDword } type = Type::kSz;
  std::string text;                      // kSz, kExpandSz
  std::vector<std::string> texts;        // kMultiSz
  std::uint32_t number = 0;              // kDword
};

struct Adapter {
  std::string name;             // the instance GUID in braces
  std::string description;
  AdapterType type = AdapterType::kEthernet;
  std::uint32_t index = 0;
  std::string connectionName;   // the connection's friendly name
  std::string address;          // "0.0.0.0" when it has none
  std::string mask;
  std::optional<std::string> gateway;
  bool gatewayAnswersArp = true;
  bool dhcp = true;
  std::string dhcpServer;
  std::vector<std::string> dnsServers;
  MediaState media = MediaState::kConnected;
  bool hardwareReady = true;
  std::optional<std::uint32_t> characteristics;  // the network class key entry; none when unset
  bool networkCard = true;                       // listed among the installed network cards
  // Values of the adapter's TCP/IP interface key, over those that follow from the fields above.
  std::map<std::string, RegistryValue> interfaceValues;
};

struct RegistryEntry {
  std::string root;  // "HKLM" or "HKCU"
  std::string path;
  std::string name;
  RegistryValue value;
};

struct DhcpService {
  bool present = true;
  StartType start = StartType::kAuto;
  ServiceState state = ServiceState::kRunning;
  bool starts = true;  // a start reaches the running state
  // The "DependOnService" value; the list this Windows release expects when unset.
  std::optional<std::vector<std::string>> dependOn;
  bool dependOnAbsent = false;  // no "DependOnService" value at all
};

struct HostsFile {
  HostsEncoding encoding = HostsEncoding::kAnsi;
  std::vector<std::string> lines;  // UTF-8; written with CR LF after each line
};

struct AntiHijackPin {
  std::string name;
  std::string ip;
};

struct Proxy {
  std::uint32_t flags = 9;  // direct access with automatic detection, as a new user has
  std::optional<std::string> server;
  std::optional<std::string> bypass;
  std::optional<std::string> autoconfigUrl;
};

struct Web {
  WebAnswer portals = WebAnswer::kAnswers;      // what every web portal of the probe does
  std::map<std::string, WebAnswer> byPortal;    // what a portal does instead, by its host name
  int status = 200;
  bool namesResolve = true;
};

struct Tools {
  bool netsh = true;
  bool regsvr32 = true;
};

struct Scenario {
  std::string description;
  WindowsRelease release = WindowsRelease::k7;
  Architecture architecture = Architecture::kX86;
  std::vector<Adapter> adapters;
  std::optional<std::string> bestRoute;  // an adapter's name; no route when unset
  std::vector<RegistryEntry> registry;
  DhcpService dhcpService;
  HostsFile hosts;
  std::vector<AntiHijackPin> antiHijack;
  Proxy proxy;
  Web web;
  Tools tools;
  bool suspiciousDnsList = true;  // the shipped list is installed beside the module
};

// The adapter a scenario gets when it names none, or the defaults of its position-th adapter.
Adapter DefaultAdapter(std::size_t position, AdapterType type);
// A healthy Windows 7 machine.
Scenario DefaultScenario();

// The bytes of a scenario file. On failure returns false and sets error to one line: "cannot read
// scenario PATH: " and the system's reason, or "PATH is a directory".
bool ReadScenarioFile(const std::string& path, std::string* json, std::string* error);
// Reads a scenario; on failure returns false and sets error to one line naming the field and the
// reason ("adapters[0].address: bad address \"10.0.0.300\"").
bool ReadScenario(const std::string& json, Scenario* scenario, std::string* error);

// The stock hosts file of a fresh Windows 7 installation.
std::vector<std::string> StockHostsLines();

}  // namespace linkmend_sim
