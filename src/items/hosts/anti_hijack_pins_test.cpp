/*
 * Tests the pin settings reader on a simulated machine. ParseAntiHijackPins is given JSON values
 * directly, and LoadAntiHijackPins reads a settings file placed where the simulated suite
 * configuration directory resolves. Each case table pairs an input with the expected return value
 * and the map that results. The load cases also require that no file handle stays open afterwards.
 */
#include "items/hosts/anti_hijack_pins.h"

#include <string>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// The path where the simulated machine places the settings file. Tests that put a file here expect
// LoadAntiHijackPins to find it.
constexpr const wchar_t* kSettings = L"C:\\Users\\user\\AppData\\Roaming\\Sentrova\\Config\\DnsAntiHijack";

// Builds the text the loader reads: the value sits under section DnsConfigSection and key
// DnsConfigKey, the same names as kSection and kKey in the loader.
std::string SettingsFile(const std::string& json) { return "[DnsConfigSection]\r\nDnsConfigKey=" + json + "\r\n"; }

TEST(AntiHijackPinsTest, ParsesTheJsonValue) {
  ScopedMachineForTesting machine;
  const struct {
    const char* name;
    std::wstring value;
    bool ok;
    // The map expected afterwards. Each case starts from an empty map, so a false result shows up
    // here as an empty map too.
    AntiHijackPins pins;
  } cases[] = {
      {"one pin", LR"([{"name":"update.example.com","ip":"1.2.3.4"}])", true, {{L"update.example.com", L"1.2.3.4"}}},
      {"second address wins", LR"([{"name":"a.test","ip":"1.1.1.1"},{"name":"a.test","ip":"2.2.2.2"}])", true,
       {{L"a.test", L"2.2.2.2"}}},
      {"names keep their case", LR"([{"name":"A.test","ip":"1.1.1.1"},{"name":"a.test","ip":"2.2.2.2"}])", true,
       {{L"A.test", L"1.1.1.1"}, {L"a.test", L"2.2.2.2"}}},
      {"bad elements skipped",
       LR"([{"name":"n.test","ip":5},{"name":"","ip":"1.1.1.1"},{"ip":"3.3.3.3"},null,{"name":"ok.test","ip":"4.4.4.4","x":1}])",
       true, {{L"ok.test", L"4.4.4.4"}}},
      {"non-ascii name", L"[{\"name\":\"\u4e2d\u6587.test\",\"ip\":\"9.9.9.9\"}]", true, {{L"\u4e2d\u6587.test", L"9.9.9.9"}}},
      {"address not validated", LR"([{"name":"x.test","ip":"not an address"}])", true, {{L"x.test", L"not an address"}}},
      {"empty value", L"", true, {}},
      {"empty array", L"[]", false, {}},
      {"not json", L"name=1.2.3.4", false, {}},
      {"truncated", LR"([{"name":"a.test","ip":"1.1.1.1"})", false, {}},
      {"scalar root", L"42", false, {}},
      {"empty object root", L"{}", false, {}},
      {"object root", LR"({"name":"a.test","ip":"1.1.1.1"})", false, {}},
      {"element not an object", LR"([{"name":"a.test","ip":"1.1.1.1"}, 7])", false, {}},
      {"deep nesting", std::wstring(100000, L'[') + std::wstring(100000, L']'), false, {}},
  };
  for (const auto& c : cases) {
    AntiHijackPins pins;
    // An empty value returns true with nothing added; a root that is not an array with elements
    // returns false.
    EXPECT_EQ(c.ok, ParseAntiHijackPins(c.value, &pins)) << c.name;
    EXPECT_EQ(c.pins, pins) << c.name;
  }
}

TEST(AntiHijackPinsTest, LoadsTheSuiteSettingsFile) {
  const struct {
    const char* name;
    const char* file;  // null: no settings file
    bool ok;
    std::size_t pins;
  } cases[] = {
      {"absent", nullptr, true, 0},
      {"no value", "[DnsConfigSection]\r\n", true, 0},
      {"other section", "[Other]\r\nDnsConfigKey=[]\r\n", true, 0},
      {"value", "\xEF\xBB\xBF[DnsConfigSection]\r\nDnsConfigKey=[{\"name\":\"a.test\",\"ip\":\"1.2.3.4\"}]\r\n", true, 1},
      {"empty array", "[DnsConfigSection]\nDnsConfigKey=[]\n", false, 0},
      {"invalid", "[DnsConfigSection]\nDnsConfigKey={oops\n", false, 0},
  };
  for (const auto& c : cases) {
    // A fresh machine for each case, so a file put by one case is not seen by the next.
    ScopedMachineForTesting machine;
    if (c.file != nullptr) machine->sim_files().PutFile(kSettings, c.file);
    AntiHijackPins pins;
    EXPECT_EQ(c.ok, LoadAntiHijackPins(&pins)) << c.name;
    EXPECT_EQ(c.pins, pins.size()) << c.name;
    // Whether loading succeeds or fails, no handle may stay open in the simulated files.
    EXPECT_EQ(0u, machine->sim_files().OpenHandleCount()) << c.name;
  }
}

TEST(AntiHijackPinsTest, UnreadableOrOversizedSettingsFail) {
  ScopedMachineForTesting machine;
  // A settings file of over a megabyte must make the load fail.
  machine->sim_files().PutFile(kSettings, SettingsFile(std::string(1024 * 1024, ' ')));
  AntiHijackPins pins;
  EXPECT_FALSE(LoadAntiHijackPins(&pins));
  // A directory of that name exists but cannot be read as a file.
  ScopedMachineForTesting other;
  // SettingsFileExists finds the directory through its attributes, so the false result has to come
  // from store.Load.
  other->sim_files().MakeDirectories(kSettings);
  EXPECT_FALSE(LoadAntiHijackPins(&pins));
}

TEST(AntiHijackPinsTest, WithoutAppDataTheBareNameIsLookedUp) {
  ScopedMachineForTesting machine;
  machine->sim_system().SetAppDataFolder(std::nullopt);
  machine->sim_system().SetEnvironmentVariable(L"APPDATA", std::nullopt);
  // The file at the usual path holds [], which would return false. A true result with no pins
  // shows that the loader did not look at that path.
  machine->sim_files().PutFile(kSettings, SettingsFile("[]"));
  AntiHijackPins pins;
  EXPECT_TRUE(LoadAntiHijackPins(&pins));
  EXPECT_TRUE(pins.empty());
}

TEST(AntiHijackPinsTest, DeeplyNestedValuesAreRefused) {
  // The JSON reader recurses per level and stops at its own depth limit, well within any thread's
  // stack; a value nested past it is as good as invalid, and the pins stay as they were.
  ScopedMachineForTesting machine;
  const AntiHijackPins before = {{L"kept.test", L"10.0.0.5"}};
  AntiHijackPins shallow;
  // A shallow nested extra member is read and ignored; only name and ip become the pin.
  EXPECT_TRUE(ParseAntiHijackPins(LR"([{"name":"deep.test","ip":"1.1.1.1","x":[[[]]]}])", &shallow));
  EXPECT_EQ((AntiHijackPins{{L"deep.test", L"1.1.1.1"}}), shallow);
  for (std::size_t depth : {std::size_t{5000}, std::size_t{100000}}) {
    AntiHijackPins pins = before;
    // A well-formed pin whose extra member nests deep: only the depth limit refuses it.
    const std::wstring value = LR"([{"name":"deep.test","ip":"1.1.1.1","x":)" + std::wstring(depth, L'[') +
                               std::wstring(depth, L']') + L"}]";
    EXPECT_FALSE(ParseAntiHijackPins(value, &pins)) << depth;
    // ParseAntiHijackPins fills a copy and swaps it in only on success, so the entry that was
    // there before stays as it was.
    EXPECT_EQ(before, pins) << depth;
  }
}

}  // namespace
}  // namespace QV
