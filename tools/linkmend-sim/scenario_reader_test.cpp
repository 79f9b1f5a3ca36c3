/*
 * Tests for ReadScenario, which turns JSON text into a Scenario or fails with a single error line,
 * and ReadScenarioFile, which loads that text from disk. Every error begins with the path of the
 * offending field, written as dotted names with [i] for array positions, followed by the reason.
 * Fields the JSON leaves out take defaults that depend on the adapter's position and type, and a
 * JSON null clears an optional default. The tests check error wording, address and mask syntax,
 * file failures, strict JSON parsing, defaults, registry value typing and the README example.
 */
#include "scenario.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace linkmend_sim {
namespace {

// Expects the read to fail and returns its message; the input is attached to the expectation, so a
// failing case shows which JSON it came from.
std::string ErrorOf(const std::string& json) {
  Scenario scenario;
  std::string error;
  EXPECT_FALSE(ReadScenario(json, &scenario, &error)) << json;
  return error;
}

// Expects the read to succeed and returns the scenario either way, so a failed read reports the
// reader's error before any field mismatches that follow.
Scenario Read(const std::string& json) {
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ReadScenario(json, &scenario, &error)) << error;
  return scenario;
}

TEST(ScenarioReaderTest, OneErrorNamesTheFieldAndTheReason) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"adapter": []})", "adapter: unknown field"},
      {R"({"adapters": [{}, {"medai": "connected"}]})", "adapters[1].medai: unknown field"},
      {R"({"adapters": [{"dhcp": "yes"}]})", "adapters[0].dhcp: expected true or false"},
      {R"({"adapters": {}})", "adapters: expected an array"},
      {R"({"adapters": [{"index": -1}]})", "adapters[0].index: expected a whole number from 0 to 4294967295"},
      {R"({"adapters": [{"index": 1.5}]})", "adapters[0].index: expected a whole number from 0 to 4294967295"},
      {R"({"adapters": [{"address": "10.0.0.300"}]})", "adapters[0].address: bad address \"10.0.0.300\""},
      {R"({"adapters": [{"gateway": 10}]})", "adapters[0].gateway: expected a string"},
      {R"({"adapters": [{"dns_servers": ["10.0.0.1", "10.0.0"]}]})",
       "adapters[0].dns_servers[1]: bad address \"10.0.0\""},
      {R"({"adapters": [{"type": "token-ring"}]})",
       "adapters[0].type: unknown value \"token-ring\" (one of \"ethernet\", \"wireless\", \"ppp\", \"loopback\", "
       "\"other\")"},
      {R"({"adapters": [{"interface_values": {"EnableDHCP": true}}]})",
       "adapters[0].interface_values.EnableDHCP: expected a number, a string or an array of strings"},
      {R"({"adapters": [{}, {"index": 11}]})", "adapters[1].index: the index of adapters[0]"},
      {R"({"adapters": [{}, {"name": "{3F6A8B1C-52D4-4E8A-9C17-0B2D4E6F8A01}"}]})",
       "adapters[1].name: the name of adapters[0]"},
      {R"({"best_route": "{00000000-0000-0000-0000-000000000000}"})",
       "best_route: names no adapter of the scenario: \"{00000000-0000-0000-0000-000000000000}\""},
      {R"({"web": {"portals": "maybe"}})",
       "web.portals: unknown value \"maybe\" (one of \"answer\", \"refuse\", \"time-out\", \"unresolved\")"},
      {R"({"web": {"status": 99}})", "web.status: expected a whole number from 100 to 599"},
      {R"({"web": {"by_portal": {"www.example.com": "refuse"}}})",
       "web.by_portal.www.example.com: not a web portal of the probe (one of \"www.baidu.com\", \"www.qq.com\", "
       "\"www.sina.com.cn\", \"www.163.com\", \"www.sohu.com\")"},
      {R"({"web": {"by_portal": {"www.qq.com": 1}}})", "web.by_portal.www.qq.com: expected a string"},
      {R"({"windows": {"release": 7}})", "windows.release: expected a string"},
      {R"({"dhcp_service": {"depend_on": ["NSI", 3]}})", "dhcp_service.depend_on[1]: expected a string"},
      {R"({"anti_hijack": [{"name": "a.example.com"}]})", "anti_hijack[0].ip: missing"},
      {R"({"anti_hijack": [{"name": "a.example.com", "ip": "a.example.com"}]})",
       "anti_hijack[0].ip: bad address \"a.example.com\""},
      {R"({"registry": [{"key": "HKCR\\x", "name": "a", "value": 1}]})",
       "registry[0].key: a key starts with HKLM\\ or HKCU\\, not \"HKCR\\x\""},
      {R"({"registry": [{"key": "HKLM", "name": "a", "value": 1}]})", "registry[0].key: names no key below its root"},
      {R"({"registry": [{"key": "HKLM\\S", "name": "a", "type": "REG_DWORD", "value": "1"}]})",
       "registry[0].value: expected a whole number from 0 to 4294967295"},
      {R"({"registry": [{"key": "HKLM\\S", "name": "a"}]})", "registry[0].value: missing"},
      {R"({"proxy": {"flags": "3"}})", "proxy.flags: expected a whole number from 0 to 4294967295"},
      {R"([])", "the scenario: expected an object"},
  };
  // Compares whole strings, not prefixes, so extra text after the reason also fails.
  for (const auto& c : cases) EXPECT_EQ(c.error, ErrorOf(c.json)) << c.json;
}

// An address is accepted only as four dot-separated decimal fields from 0 to 255. No sign, space,
// hex form, empty field or leading zero is allowed, and the stored text is exactly what was
// written.
TEST(ScenarioReaderTest, AddressesAreFourDecimalNumbersUpTo255WithoutLeadingZeros) {
  for (const char* good : {"0.0.0.0", "255.255.255.255", "10.0.0.1", "169.254.83.20"}) {
    const Scenario scenario = Read(std::string(R"({"adapters": [{"address": ")") + good + "\"}]}");
    EXPECT_EQ(good, scenario.adapters[0].address);
  }
  for (const char* bad : {"", "1.2.3", "1.2.3.4.", ".1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.-4", " 1.2.3.4",
                          "010.0.0.1", "1.2.3.4x", "1..3.4", "0x7f.0.0.1"}) {
    // The message quotes the rejected text exactly as given.
    EXPECT_EQ(std::string("adapters[0].address: bad address \"") + bad + "\"",
              ErrorOf(std::string(R"({"adapters": [{"address": ")") + bad + "\"}]}"));
  }
}

TEST(ScenarioReaderTest, MasksAreContiguous) {
  for (const char* good : {"0.0.0.0", "128.0.0.0", "255.255.0.0", "255.255.255.252", "255.255.255.255"}) {
    const Scenario scenario = Read(std::string(R"({"adapters": [{"mask": ")") + good + "\"}]}");
    EXPECT_EQ(good, scenario.adapters[0].mask);
  }
  for (const char* bad : {"255.0.255.0", "0.0.0.255", "255.255.255.253", "254.255.255.0", "127.0.0.0"}) {
    EXPECT_EQ(std::string("adapters[0].mask: not a contiguous mask \"") + bad + "\"",
              ErrorOf(std::string(R"({"adapters": [{"mask": ")") + bad + "\"}]}"));
  }
  // Text that is not a valid address gets the address error, not the mask error, so syntax is
  // checked before contiguity.
  EXPECT_EQ("adapters[0].mask: bad address \"255.255.0\"", ErrorOf(R"({"adapters": [{"mask": "255.255.0"}]})"));
}

TEST(ScenarioReaderTest, AnUnreadableScenarioFileGivesTheSystemsReason) {
  // The directory is wiped first so that files left by an earlier run cannot change the results.
  const std::string directory = ::testing::TempDir() + "scenario-reader-test";
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  std::string json = "kept";
  std::string error;

  EXPECT_FALSE(ReadScenarioFile(directory + "/nosuch.json", &json, &error));
  // A missing file reports the path followed by the system's own reason text.
  EXPECT_EQ("cannot read scenario " + directory + "/nosuch.json: No such file or directory", error);
  EXPECT_FALSE(ReadScenarioFile(directory, &json, &error));
  // A directory gets its own message instead of the system's reason.
  EXPECT_EQ(directory + " is a directory", error);
  // Failed reads leave the caller's output string unchanged.
  EXPECT_EQ("kept", json);

  const std::string file = directory + "/s.json";
  // Writes 100000 spaces and then "{}", which checks that the whole file arrives and not just a
  // leading part: 100000 + 2 = 100002 bytes.
  std::ofstream(file, std::ios::binary) << std::string(100000, ' ') << "{}";
  ASSERT_TRUE(ReadScenarioFile(file, &json, &error)) << error;
  EXPECT_EQ(100002u, json.size());
  EXPECT_EQ("{}", json.substr(100000));
  std::filesystem::remove_all(directory);
}

// Each input must fail with a message that starts with "not valid JSON: ". The inputs cover empty
// text, an unclosed object, a trailing comma, a duplicate key, two top-level values, a comment and
// 5000 levels of nesting. So the parser is run in a strict mode that rejects all of these.
TEST(ScenarioReaderTest, TextThatIsNotJsonIsRejectedWithJsonCppsPosition) {
  const std::string deep = "{\"description\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
  for (const std::string& text : {std::string(""), std::string("{"), std::string(R"({"description": "a",})"),
                                  std::string(R"({"description": "a", "description": "b"})"), std::string("{} {}"),
                                  std::string("// comment\n{}"), deep}) {
    const std::string error = ErrorOf(text);
    EXPECT_EQ(0u, error.find("not valid JSON: ")) << text.substr(0, 40) << " -> " << error;
    // The parser's message is made to fit on one line, keeping the single-line error rule.
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
  }
}

TEST(ScenarioReaderTest, AnEmptyScenarioIsTheHealthyDefaultMachine) {
  const Scenario scenario = Read("{}");
  ASSERT_EQ(1u, scenario.adapters.size());
  const Adapter& adapter = scenario.adapters[0];
  EXPECT_EQ(AdapterType::kEthernet, adapter.type);
  EXPECT_EQ("192.168.1.10", adapter.address);
  EXPECT_EQ("255.255.255.0", adapter.mask);
  EXPECT_EQ(std::optional<std::string>("192.168.1.1"), adapter.gateway);
  EXPECT_TRUE(adapter.dhcp);
  EXPECT_EQ(MediaState::kConnected, adapter.media);
  EXPECT_EQ(std::optional<std::uint32_t>(0x84), adapter.characteristics);
  // The best route defaults to the name of the first adapter.
  EXPECT_EQ(std::optional<std::string>(adapter.name), scenario.bestRoute);
  EXPECT_EQ(WindowsRelease::k7, scenario.release);
  EXPECT_EQ(Architecture::kX86, scenario.architecture);
  EXPECT_EQ(StartType::kAuto, scenario.dhcpService.start);
  EXPECT_EQ(ServiceState::kRunning, scenario.dhcpService.state);
  EXPECT_FALSE(scenario.dhcpService.dependOn);
  EXPECT_FALSE(scenario.dhcpService.dependOnAbsent);
  EXPECT_EQ(StockHostsLines(), scenario.hosts.lines);
  EXPECT_EQ(9u, scenario.proxy.flags);
  EXPECT_EQ(WebAnswer::kAnswers, scenario.web.portals);
  EXPECT_TRUE(scenario.web.namesResolve);
  EXPECT_TRUE(scenario.tools.netsh);
  EXPECT_TRUE(scenario.suspiciousDnsList);
}

// The second adapter defaults to index 12 and a connection name ending in " 2", and its generated
// name differs from the first adapter's. Type changes the defaults too: a wireless adapter counts
// as a network card, while a ppp adapter gets characteristics 0x1 and does not.
TEST(ScenarioReaderTest, AdaptersStartFromTheDefaultsOfTheirPositionAndType) {
  const Scenario scenario = Read(R"({"adapters": [{"address": "10.1.1.5"}, {"type": "wireless"}, {"type": "ppp"}]})");
  ASSERT_EQ(3u, scenario.adapters.size());
  EXPECT_EQ("10.1.1.5", scenario.adapters[0].address);
  EXPECT_EQ("Local Area Connection", scenario.adapters[0].connectionName);
  EXPECT_EQ(12u, scenario.adapters[1].index);
  EXPECT_EQ("Wireless Network Connection 2", scenario.adapters[1].connectionName);
  EXPECT_NE(scenario.adapters[0].name, scenario.adapters[1].name);
  EXPECT_TRUE(scenario.adapters[1].networkCard);
  // A dial-up adapter is virtual and no network card.
  EXPECT_EQ(std::optional<std::uint32_t>(0x1), scenario.adapters[2].characteristics);
  EXPECT_FALSE(scenario.adapters[2].networkCard);
  // The best route still defaults to the first adapter when there are several.
  EXPECT_EQ(std::optional<std::string>(scenario.adapters[0].name), scenario.bestRoute);
}

// A null removes an optional default instead of keeping it.
TEST(ScenarioReaderTest, NullsRemoveWhatTheDefaultsHave) {
  const Scenario scenario =
      Read(R"({"adapters": [{"gateway": null, "characteristics": null}], "best_route": null,
               "dhcp_service": {"depend_on": null}})");
  EXPECT_FALSE(scenario.adapters[0].gateway);
  EXPECT_FALSE(scenario.adapters[0].characteristics);
  EXPECT_FALSE(scenario.bestRoute);
  // A null depend_on is recorded as dependOnAbsent, which keeps it distinct from simply not giving
  // depend_on.
  EXPECT_TRUE(scenario.dhcpService.dependOnAbsent);
  // An empty adapters array leaves nothing for the best route to name, so it has no value.
  EXPECT_FALSE(Read(R"({"adapters": []})").bestRoute);
}

// names_resolve defaults to false only when portals is "unresolved"; an explicit value wins in
// every case.
TEST(ScenarioReaderTest, UnresolvedPortalsMeanNoNameResolvesUnlessTheScenarioSaysSo) {
  EXPECT_FALSE(Read(R"({"web": {"portals": "unresolved"}})").web.namesResolve);
  EXPECT_TRUE(Read(R"({"web": {"portals": "unresolved", "names_resolve": true}})").web.namesResolve);
  EXPECT_TRUE(Read(R"({"web": {"portals": "refuse"}})").web.namesResolve);
  EXPECT_FALSE(Read(R"({"web": {"names_resolve": false}})").web.namesResolve);
}

// A value's type comes from "type" when given; otherwise a number becomes REG_DWORD, a string
// REG_SZ and an array REG_MULTI_SZ. The key is split at its first backslash into root and path,
// and the long root HKEY_CURRENT_USER is stored as HKCU.
TEST(ScenarioReaderTest, RegistryValuesTakeTheirTypeFromTheNameOrTheJsonKind) {
  const Scenario scenario = Read(R"({"registry": [
      {"key": "HKLM\\A\\B", "name": "n", "value": 5},
      {"key": "HKEY_CURRENT_USER\\C", "name": "s", "value": "text"},
      {"key": "HKLM\\D", "name": "m", "value": ["a", "b"]},
      {"key": "HKLM\\E", "name": "e", "type": "REG_EXPAND_SZ", "value": "%SystemRoot%"}]})");
  ASSERT_EQ(4u, scenario.registry.size());
  EXPECT_EQ("HKLM", scenario.registry[0].root);
  EXPECT_EQ("A\\B", scenario.registry[0].path);
  EXPECT_EQ(RegistryValue::Type::kDword, scenario.registry[0].value.type);
  EXPECT_EQ(5u, scenario.registry[0].value.number);
  EXPECT_EQ("HKCU", scenario.registry[1].root);
  EXPECT_EQ(RegistryValue::Type::kSz, scenario.registry[1].value.type);
  EXPECT_EQ(RegistryValue::Type::kMultiSz, scenario.registry[2].value.type);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), scenario.registry[2].value.texts);
  EXPECT_EQ(RegistryValue::Type::kExpandSz, scenario.registry[3].value.type);
  EXPECT_EQ("%SystemRoot%", scenario.registry[3].value.text);
}

}  // namespace
}  // namespace linkmend_sim

namespace linkmend_sim {
namespace {

// The full example of the scenario format in README.md reads without an error.
TEST(ScenarioReaderTest, TheReadmeExampleIsAValidScenario) {
  // LINKMEND_SOURCE_DIR must be defined at build time as the source directory that holds
  // README.md.
  std::ifstream readme(LINKMEND_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << readme.rdbuf();
  const std::string content = text.str();
  const std::size_t section = content.find("### Scenario format");
  ASSERT_NE(std::string::npos, section);
  // Takes the first json fence after the heading; "```json\n" is 8 characters, so start + 8 is
  // where the JSON text begins.
  const std::size_t start = content.find("```json\n", section);
  ASSERT_NE(std::string::npos, start);
  // Searching from start + 8 skips the opening fence itself and finds the closing one.
  const std::size_t end = content.find("```", start + 8);
  ASSERT_NE(std::string::npos, end);
  Scenario scenario;
  std::string error;
  // end - start - 8 is the length of the text between the two fences.
  ASSERT_TRUE(ReadScenario(content.substr(start + 8, end - start - 8), &scenario, &error)) << error;
  // Checking two adapters and x64 shows the example was really read, not replaced by the defaults
  // of an empty scenario.
  EXPECT_EQ(2u, scenario.adapters.size());
  EXPECT_EQ(Architecture::kX64, scenario.architecture);
}

}  // namespace
}  // namespace linkmend_sim
