// The strict scenario reader: every member is known, of the right kind and, for addresses, a
// dotted IPv4 address; the first problem ends the reading with a message that names its field.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include <json/json.h>

#include "items/web/check_win_http.h"
#include "scenario.h"

namespace linkmend_sim {
namespace {

// The first problem found; caught in ReadScenario.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throwing unwinds out of every nested reader at once, and ReadScenario turns the exception into
// the error line. An empty field names the whole document, as in "the scenario: expected an
// object".
[[noreturn]] void Fail(const std::string& field, const std::string& reason) {
  throw ReadError((field.empty() ? std::string("the scenario") : field) + ": " + reason);
}

// Quoted adds the quotes that the error messages put around user text and allowed names.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A JSON value with the path that leads to it ("adapters[1].address").
class Field {
 public:
  // value_ is a reference, so the Json::Value must outlive the Field. Every Field made here refers
  // into the root that ReadScenario keeps alive until reading ends.
  Field(const Json::Value& value, std::string path) : value_(value), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  const Json::Value& value() const { return value_; }
  bool isNull() const { return value_.isNull(); }

  // An object whose members are all among known; visit is called for each member present.
  template <class Visit>
  void Members(std::initializer_list<const char*> known, Visit visit) const {
    // All member names are checked before any is visited, so an unknown member fails the read
    // before any of its siblings is applied. For example, {"adapters":[{"adress":...}]} fails with
    // "adapters[0].adress: unknown field".
    if (!value_.isObject()) Fail(path_, "expected an object");
    std::set<std::string> names(known.begin(), known.end());
    for (const std::string& name : value_.getMemberNames()) {
      if (names.count(name) == 0) Fail(Child(name), "unknown field");
    }
    // Members are visited in the order of known, not the order the file gives them. A reader that
    // needs one member before another can rely on that order.
    for (const char* name : known) {
      if (value_.isMember(name)) visit(std::string(name), Field(value_[name], Child(name)));
    }
  }

  // An object with members of any name, in the order the file gives them.
  template <class Visit>
  void AnyMembers(Visit visit) const {
    // Unlike Members, AnyMembers accepts any name; the caller decides what each name means.
    if (!value_.isObject()) Fail(path_, "expected an object");
    for (auto it = value_.begin(); it != value_.end(); ++it) visit(it.name(), Field(*it, Child(it.name())));
  }

  template <class Visit>
  void Elements(Visit visit) const {
    // Element paths get the index in brackets, so the second DNS server of the first adapter
    // reports as "adapters[0].dns_servers[1]".
    if (!value_.isArray()) Fail(path_, "expected an array");
    for (Json::ArrayIndex i = 0; i < value_.size(); ++i) {
      visit(static_cast<std::size_t>(i), Field(value_[i], path_ + "[" + std::to_string(i) + "]"));
    }
  }

  std::string String() const {
    if (!value_.isString()) Fail(path_, "expected a string");
    return value_.asString();
  }
  bool Bool() const {
    if (!value_.isBool()) Fail(path_, "expected true or false");
    return value_.asBool();
  }
  std::uint32_t Uint32() const {
    // A fractional number fails isIntegral, and a negative or too large one fails isUInt.
    if (!value_.isIntegral() || !value_.isUInt()) Fail(path_, "expected a whole number from 0 to 4294967295");
    return value_.asUInt();
  }
  int Int(int low, int high) const {
    // Both bounds are inclusive: Int(100, 599) accepts 100 and 599.
    if (!value_.isIntegral() || !value_.isInt() || value_.asInt() < low || value_.asInt() > high) {
      Fail(path_, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value_.asInt();
  }
  // Every element must be a string. The first one that isn't fails with its own indexed path.
  std::vector<std::string> Strings() const {
    std::vector<std::string> texts;
    Elements([&](std::size_t, const Field& element) { texts.push_back(element.String()); });
    return texts;
  }
  // One of the names, as its index in names.
  template <class Enum>
  Enum Choice(std::initializer_list<std::pair<const char*, Enum>> names) const {
    const std::string text = String();
    std::string allowed;
    for (const auto& entry : names) {
      if (text == entry.first) return entry.second;
      allowed += (allowed.empty() ? "" : ", ") + Quoted(entry.first);
    }
    Fail(path_, "unknown value " + Quoted(text) + " (one of " + allowed + ")");
  }
  // A dotted IPv4 address: four decimal numbers from 0 to 255.
  std::string Address() const {
    const std::string text = String();
    std::istringstream parts(text);
    std::string part;
    int count = 0;
    // getline never yields an empty last part, so "1.2.3.4." would split into four good parts. The
    // trailing dot is therefore refused here. An empty text yields no parts and fails the count.
    bool good = !text.empty() && text.back() != '.';
    while (good && std::getline(parts, part, '.')) {
      // A leading zero is refused: inet_addr would read the part as octal.
      good = !part.empty() && part.size() <= 3 && part.find_first_not_of("0123456789") == std::string::npos &&
             (part.size() == 1 || part[0] != '0') && std::atoi(part.c_str()) <= 255;
      ++count;
    }
    // Extra parts fail too: "1.2.3.4.5" has good parts but a count of 5.
    if (!good || count != 4) Fail(path_, "bad address " + Quoted(text));
    return text;
  }
  // An address whose set bits all lead: 255.255.0.0, not 255.0.255.0.
  std::string Mask() const {
    // The text is first checked as an address, so the parts parsed below are known to be decimal
    // numbers up to 255.
    const std::string text = Address();
    std::uint32_t bits = 0;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, '.')) bits = (bits << 8) | static_cast<std::uint32_t>(std::atoi(part.c_str()));
    const std::uint32_t hostBits = ~bits;
    if ((hostBits & (hostBits + 1)) != 0) Fail(path_, "not a contiguous mask " + Quoted(text));
    return text;
  }
  std::vector<std::string> Addresses() const {
    std::vector<std::string> addresses;
    Elements([&](std::size_t, const Field& element) { addresses.push_back(element.Address()); });
    return addresses;
  }

 private:
  // A member of the root gets no leading dot: "adapters", not ".adapters".
  std::string Child(const std::string& name) const { return path_.empty() ? name : path_ + "." + name; }

  const Json::Value& value_;
  std::string path_;
};

// A value whose registry type is given by name, or follows from its JSON kind when type is null:
// a number is a REG_DWORD, a string a REG_SZ, an array of strings a REG_MULTI_SZ.
RegistryValue ReadRegistryValue(const Field& value, const Field* type) {
  using Type = RegistryValue::Type;
  RegistryValue result;
  if (type != nullptr) {
    result.type = type->Choice<Type>(
        {{"REG_SZ", Type::kSz}, {"REG_EXPAND_SZ", Type::kExpandSz}, {"REG_MULTI_SZ", Type::kMultiSz},
         {"REG_DWORD", Type::kDword}});
  } else if (value.value().isArray()) {
    result.type = Type::kMultiSz;
  } else if (value.value().isNumeric()) {
    result.type = Type::kDword;
  } else if (value.value().isString()) {
    result.type = Type::kSz;
  } else {
    // Anything else, such as null or an object, can't be mapped to a registry type.
    Fail(value.path(), "expected a number, a string or an array of strings");
  }
  switch (result.type) {
    case Type::kSz:
    case Type::kExpandSz: result.text = value.String(); break;
    case Type::kMultiSz: result.texts = value.Strings(); break;
    case Type::kDword: result.number = value.Uint32(); break;
  }
  return result;
}

AdapterType ReadAdapterType(const Field& field) {
  return field.Choice<AdapterType>({{"ethernet", AdapterType::kEthernet},
                                    {"wireless", AdapterType::kWireless},
                                    {"ppp", AdapterType::kPpp},
                                    {"loopback", AdapterType::kLoopback},
                                    {"other", AdapterType::kOther}});
}

// The type is read before the other members because the defaults depend on it: description,
// connection name, characteristics and networkCard. A non-object is left for Members to report.
Adapter ReadAdapter(std::size_t position, const Field& field) {
  AdapterType type = AdapterType::kEthernet;
  if (field.value().isObject() && field.value().isMember("type")) {
    type = ReadAdapterType(Field(field.value()["type"], field.path() + ".type"));
  }
  Adapter adapter = DefaultAdapter(position, type);
  // "type" is listed only so it counts as known. It has no branch below because it was already
  // applied through the defaults.
  field.Members({"name", "description", "type", "index", "connection_name", "address", "mask", "gateway",
                 "gateway_answers_arp", "dhcp", "dhcp_server", "dns_servers", "media", "hardware_ready",
                 "characteristics", "network_card", "interface_values"},
                [&](const std::string& name, const Field& member) {
                  if (name == "name") adapter.name = member.String();
                  if (name == "description") adapter.description = member.String();
                  if (name == "index") adapter.index = member.Uint32();
                  if (name == "connection_name") adapter.connectionName = member.String();
                  if (name == "address") adapter.address = member.Address();
                  if (name == "mask") adapter.mask = member.Mask();
                  if (name == "gateway") {
                    // An explicit null removes the default gateway. An address replaces it, and
                    // leaving the member out keeps 192.168.1.1.
                    adapter.gateway = member.isNull() ? std::nullopt : std::optional<std::string>(member.Address());
                  }
                  if (name == "gateway_answers_arp") adapter.gatewayAnswersArp = member.Bool();
                  if (name == "dhcp") adapter.dhcp = member.Bool();
                  // dhcp_server, like gateway and dns_servers, goes through the same
                  // dotted-address check as address.
                  if (name == "dhcp_server") adapter.dhcpServer = member.Address();
                  if (name == "dns_servers") adapter.dnsServers = member.Addresses();
                  if (name == "media") {
                    adapter.media = member.Choice<MediaState>({{"connected", MediaState::kConnected},
                                                               {"disconnected", MediaState::kDisconnected},
                                                               {"no-answer", MediaState::kNoAnswer}});
                  }
                  if (name == "hardware_ready") adapter.hardwareReady = member.Bool();
                  if (name == "characteristics") {
                    // null leaves the adapter with no characteristics value. That differs from
                    // leaving the member out, which keeps the type's default.
                    adapter.characteristics =
                        member.isNull() ? std::nullopt : std::optional<std::uint32_t>(member.Uint32());
                  }
                  if (name == "network_card") adapter.networkCard = member.Bool();
                  if (name == "interface_values") {
                    // Interface values have no type member, so each one's registry type follows
                    // from its JSON kind alone.
                    member.AnyMembers([&](const std::string& valueName, const Field& value) {
                      adapter.interfaceValues[valueName] = ReadRegistryValue(value, nullptr);
                    });
                  }
                });
  return adapter;
}

// type and value are only collected during the visit and combined afterwards, so that a missing
// value can be reported and a missing type can fall back to the JSON kind.
RegistryEntry ReadRegistryEntry(const Field& field) {
  RegistryEntry entry;
  std::optional<Field> type;
  std::optional<Field> value;
  field.Members({"key", "name", "type", "value"}, [&](const std::string& name, const Field& member) {
    if (name == "key") {
      const std::string key = member.String();
      // The root is the text before the first backslash. Long root names are shortened, so
      // "HKEY_CURRENT_USER\X" becomes root HKCU with path "X".
      const std::size_t slash = key.find('\\');
      const std::string root = key.substr(0, slash);
      if (root == "HKLM" || root == "HKEY_LOCAL_MACHINE") {
        entry.root = "HKLM";
      } else if (root == "HKCU" || root == "HKEY_CURRENT_USER") {
        entry.root = "HKCU";
      } else {
        Fail(member.path(), "a key starts with HKLM\\ or HKCU\\, not " + Quoted(key));
      }
      // "HKLM" alone (no backslash) and "HKLM\" (nothing after it) both name only a root and fail.
      if (slash == std::string::npos || slash + 1 == key.size()) Fail(member.path(), "names no key below its root");
      entry.path = key.substr(slash + 1);
    }
    // An absent name leaves entry.name empty. It is not reported as missing.
    if (name == "name") entry.name = member.String();
    if (name == "type") type.emplace(member);
    if (name == "value") value.emplace(member);
  });
  // The root is set only by a valid key, so an empty root here means the key member was absent.
  if (entry.root.empty()) Fail(field.path() + ".key", "missing");
  if (!value) Fail(field.path() + ".value", "missing");
  entry.value = ReadRegistryValue(*value, type ? &*type : nullptr);
  return entry;
}

// Members left out keep the healthy defaults of DhcpService.
void ReadDhcpService(const Field& field, DhcpService* service) {
  field.Members({"present", "start", "state", "starts", "depend_on"}, [&](const std::string& name, const Field& member) {
    if (name == "present") service->present = member.Bool();
    if (name == "start") {
      service->start = member.Choice<StartType>(
          {{"auto", StartType::kAuto}, {"manual", StartType::kManual}, {"disabled", StartType::kDisabled}});
    }
    if (name == "state") {
      service->state =
          member.Choice<ServiceState>({{"running", ServiceState::kRunning}, {"stopped", ServiceState::kStopped}});
    }
    if (name == "starts") service->starts = member.Bool();
    if (name == "depend_on") {
      // depend_on has three cases. null means there is no DependOnService value at all. An array
      // replaces the list. Leaving the member out keeps the list the release expects.
      service->dependOnAbsent = member.isNull();
      if (!member.isNull()) service->dependOn = member.Strings();
    }
  });
}

// The lines replace the stock hosts lines entirely; they are not appended to them.
void ReadHosts(const Field& field, HostsFile* hosts) {
  field.Members({"encoding", "lines"}, [&](const std::string& name, const Field& member) {
    if (name == "encoding") {
      hosts->encoding = member.Choice<HostsEncoding>({{"ansi", HostsEncoding::kAnsi},
                                                      {"utf-8", HostsEncoding::kUtf8},
                                                      {"utf-8-bom", HostsEncoding::kUtf8Bom},
                                                      {"utf-16le", HostsEncoding::kUtf16Le},
                                                      {"utf-16be", HostsEncoding::kUtf16Be}});
    }
    if (name == "lines") hosts->lines = member.Strings();
  });
}

// flags replaces the default of 9 only when given. Each string member sets an optional that is
// otherwise left unset.
void ReadProxy(const Field& field, Proxy* proxy) {
  field.Members({"flags", "server", "bypass", "autoconfig_url"}, [&](const std::string& name, const Field& member) {
    if (name == "flags") proxy->flags = member.Uint32();
    if (name == "server") proxy->server = member.String();
    if (name == "bypass") proxy->bypass = member.String();
    if (name == "autoconfig_url") proxy->autoconfigUrl = member.String();
  });
}

void ReadWeb(const Field& field, Web* web) {
  // names_resolve is followed when given. Otherwise "unresolved" portals also turn it off. For
  // example, {"portals":"unresolved"} gives namesResolve false, while adding "names_resolve": true
  // keeps it true.
  bool namesResolveGiven = false;
  auto answer = [](const Field& member) {
    return member.Choice<WebAnswer>({{"answer", WebAnswer::kAnswers},
                                     {"refuse", WebAnswer::kRefuses},
                                     {"time-out", WebAnswer::kTimesOut},
                                     {"unresolved", WebAnswer::kUnresolved}});
  };
  field.Members({"portals", "by_portal", "status", "names_resolve"}, [&](const std::string& name, const Field& member) {
    if (name == "portals") web->portals = answer(member);
    if (name == "by_portal") {
      member.AnyMembers([&](const std::string& host, const Field& value) {
        std::string portals;
        bool known = false;
        // The scan runs through every probe host even after a match, because the full list is
        // needed for the error message.
        for (int i = 0; i < QV::kProbeHostCount; ++i) {
          const std::wstring probeHost = QV::kProbeHosts[i];
          // Each wide character is narrowed by conversion, which keeps host names of plain ASCII
          // characters intact for comparison.
          const std::string text(probeHost.begin(), probeHost.end());
          known = known || text == host;
          portals += (portals.empty() ? "" : ", ") + Quoted(text);
        }
        if (!known) Fail(value.path(), "not a web portal of the probe (one of " + portals + ")");
        web->byPortal[host] = answer(value);
      });
    }
    // status must be from 100 to 599 inclusive.
    if (name == "status") web->status = member.Int(100, 599);
    if (name == "names_resolve") {
      web->namesResolve = member.Bool();
      namesResolveGiven = true;
    }
  });
  // Portals whose names do not resolve mean, unless told otherwise, that no name resolves.
  if (!namesResolveGiven && web->portals == WebAnswer::kUnresolved) web->namesResolve = false;
}

void ReadTools(const Field& field, Tools* tools) {
  field.Members({"netsh", "regsvr32"}, [&](const std::string& name, const Field& member) {
    if (name == "netsh") tools->netsh = member.Bool();
    if (name == "regsvr32") tools->regsvr32 = member.Bool();
  });
}

void ReadWindows(const Field& field, Scenario* scenario) {
  field.Members({"release", "architecture"}, [&](const std::string& name, const Field& member) {
    if (name == "release") {
      scenario->release = member.Choice<WindowsRelease>({{"xp", WindowsRelease::kXp},
                                                         {"vista", WindowsRelease::kVista},
                                                         {"7", WindowsRelease::k7},
                                                         {"8", WindowsRelease::k8},
                                                         {"8.1", WindowsRelease::k81},
                                                         {"10", WindowsRelease::k10}});
    }
    if (name == "architecture") {
      scenario->architecture =
          member.Choice<Architecture>({{"x86", Architecture::kX86}, {"x64", Architecture::kX64}});
    }
  });
}

// Names and indexes identify adapters, and the best route must name one of them.
void CheckAdapters(const Scenario& scenario) {
  for (std::size_t i = 0; i < scenario.adapters.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const std::string field = "adapters[" + std::to_string(i) + "]";
      const std::string other = "adapters[" + std::to_string(j) + "]";
      if (scenario.adapters[i].name == scenario.adapters[j].name) Fail(field + ".name", "the name of " + other);
      if (scenario.adapters[i].index == scenario.adapters[j].index) Fail(field + ".index", "the index of " + other);
    }
  }
  // A scenario with no route has nothing to match. That includes an explicit null and a scenario
  // with no adapters.
  if (!scenario.bestRoute) return;
  for (const Adapter& adapter : scenario.adapters) {
    if (adapter.name == *scenario.bestRoute) return;
  }
  Fail("best_route", "names no adapter of the scenario: " + Quoted(*scenario.bestRoute));
}

// Members are read in the order of the known list, so every adapter is read before best_route. The
// cross-checks wait until all members are in.
void ReadRoot(const Field& root, Scenario* scenario) {
  bool bestRouteGiven = false;
  root.Members({"description", "windows", "adapters", "best_route", "registry", "dhcp_service", "hosts",
                "anti_hijack", "proxy", "web", "tools", "suspicious_dns_list"},
               [&](const std::string& name, const Field& member) {
                 if (name == "description") scenario->description = member.String();
                 if (name == "windows") ReadWindows(member, scenario);
                 if (name == "adapters") {
                   // A given adapter list replaces the default adapter rather than adding to it,
                   // so "adapters": [] leaves a machine with no adapters.
                   scenario->adapters.clear();
                   member.Elements([&](std::size_t i, const Field& element) {
                     scenario->adapters.push_back(ReadAdapter(i, element));
                   });
                 }
                 if (name == "best_route") {
                   // bestRouteGiven tells an explicit null, meaning no route, apart from a member
                   // left out, for which the first adapter's name is used.
                   bestRouteGiven = true;
                   scenario->bestRoute =
                       member.isNull() ? std::nullopt : std::optional<std::string>(member.String());
                 }
                 if (name == "registry") {
                   member.Elements([&](std::size_t, const Field& element) {
                     // Registry entries are appended to the empty list of the default scenario, in
                     // file order.
                     scenario->registry.push_back(ReadRegistryEntry(element));
                   });
                 }
                 if (name == "dhcp_service") ReadDhcpService(member, &scenario->dhcpService);
                 if (name == "hosts") ReadHosts(member, &scenario->hosts);
                 if (name == "anti_hijack") {
                   member.Elements([&](std::size_t, const Field& element) {
                     AntiHijackPin pin;
                     element.Members({"name", "ip"}, [&](const std::string& key, const Field& value) {
                       if (key == "name") pin.name = value.String();
                       if (key == "ip") pin.ip = value.Address();
                     });
                     // An empty name counts as missing. An ip can only be empty when it was left
                     // out, because Address refuses an empty string.
                     if (pin.name.empty()) Fail(element.path() + ".name", "missing");
                     if (pin.ip.empty()) Fail(element.path() + ".ip", "missing");
                     scenario->antiHijack.push_back(pin);
                   });
                 }
                 if (name == "proxy") ReadProxy(member, &scenario->proxy);
                 if (name == "web") ReadWeb(member, &scenario->web);
                 if (name == "tools") ReadTools(member, &scenario->tools);
                 if (name == "suspicious_dns_list") scenario->suspiciousDnsList = member.Bool();
               });
  // Without a route of its own the best route is the first adapter's.
  if (!bestRouteGiven) {
    // The default scenario's route names the default adapter, so it is recomputed here in case a
    // given list replaced that adapter. For example, adapters named A and B with no best_route
    // give a route to A, and adapters [] gives no route.
    scenario->bestRoute =
        scenario->adapters.empty() ? std::nullopt : std::optional<std::string>(scenario->adapters.front().name);
  }
  // The check runs after the route is settled, so a computed route is checked the same way as a
  // given one.
  CheckAdapters(*scenario);
}

}  // namespace

bool ReadScenarioFile(const std::string& path, std::string* json, std::string* error) {
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  // The deleter runs on every return once fopen has succeeded. When fopen fails, the pointer is
  // null and nothing is closed.
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  struct stat status {};
  // A failed fopen or fstat leaves its reason in errno, and strerror turns that into the text of
  // the message.
  if (!file || ::fstat(::fileno(file.get()), &status) != 0) {
    *error = "cannot read scenario " + path + ": " + std::strerror(errno);
    return false;
  }
  // On POSIX systems, fopen can open a directory for reading, so the fstat result is used to
  // refuse it by name.
  if (S_ISDIR(status.st_mode)) {
    *error = path + " is a directory";
    return false;
  }
  std::string bytes;
  // The file is read in 64 KiB chunks until fread returns 0.
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, count);
  // ferror tells a read failure apart from a normal end of file. On any failure, json is left
  // untouched.
  if (std::ferror(file.get())) {
    *error = "cannot read scenario " + path + ": " + std::strerror(errno);
    return false;
  }
  *json = std::move(bytes);
  return true;
}

bool ReadScenario(const std::string& json, Scenario* scenario, std::string* error) {
  Json::CharReaderBuilder builder;
  // Strict mode refuses input that a lenient reader would accept, such as comments, duplicate keys
  // and text after the value.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string parseErrors;
  bool parsed = false;
  try {
    parsed = reader->parse(json.data(), json.data() + json.size(), &root, &parseErrors);
  } catch (const std::exception& failure) {
    // JsonCpp throws instead of answering for a text nested beyond its depth limit.
    parseErrors = failure.what();
  }
  // Only the first line of the message and the line after it are kept, joined by ": ". Messages
  // "A\nB\nC" become "not valid JSON: A: B", and a message with no newline is used whole.
  if (!parsed) {
    // JsonCpp's message starts with the position and may span lines; one line is enough.
    std::string first = parseErrors.substr(0, parseErrors.find('\n'));
    const std::size_t next = parseErrors.find('\n', first.size() + 1);
    if (next != std::string::npos) first += ": " + parseErrors.substr(first.size() + 1, next - first.size() - 1);
    *error = "not valid JSON: " + first;
    return false;
  }
  // Reading starts from the healthy machine, so every member left out keeps its default.
  Scenario read = DefaultScenario();
  try {
    // Only ReadError is caught here, and the caller's scenario is assigned only after the whole
    // read has succeeded, so a failed read leaves it unchanged.
    ReadRoot(Field(root, ""), &read);
  } catch (const ReadError& failure) {
    *error = failure.what();
    return false;
  }
  *scenario = std::move(read);
  return true;
}

}  // namespace linkmend_sim
