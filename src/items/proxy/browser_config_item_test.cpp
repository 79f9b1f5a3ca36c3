/*
 * Runs the browser proxy item against a simulated machine to pin down its behaviour. The tests
 * cover which flag combinations Check reports, the exact log statements it writes, how WinINet
 * loading behaves across calls and after a failed load, and what Repair writes and starts. Each
 * case builds a fresh ScopedMachineForTesting and adjusts it through the sim objects. It then runs
 * the item created from the item table and compares the fault or result, the captured log lines
 * and the simulated WinINet state.
 */
#include "items/proxy/browser_config_item.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/item_table.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;

constexpr const wchar_t* kRegsvr32 = L"C:\\windows\\system32\\regsvr32.exe";
constexpr const wchar_t* kCheckFunction = L"QV::QVNetFixBrowserConfig::Check";
constexpr const wchar_t* kProxyFunction = L"QV::QVNetFixBrowserConfig::IsInternetOptionProxy";

// Level, function and message of one statement.
struct Line {
  std::uint32_t level;
  std::wstring function;
  std::wstring message;
  bool operator==(const Line& o) const { return level == o.level && function == o.function && message == o.message; }
};
using Lines = std::vector<Line>;

void PrintTo(const Line& line, std::ostream* os) {
  *os << line.level << " " << ::testing::PrintToString(line.function) << " " << ::testing::PrintToString(line.message);
}

// Only the statements written during this one Check are captured. The 0xdead start value makes a
// Check that never writes its fault fail the comparison, since every expected fault is 0 or 1.
std::uint32_t RunCheck(Lines* lines) {
  QV::testing::ScopedLogCapture capture;
  std::uint32_t fault = 0xdead;
  CreateNetFixItem(kItemBrowser)->Check(&fault);
  for (const auto& s : capture.statements()) lines->push_back({s.level, s.function, s.message});
  return fault;
}

// The texts are spelled out here rather than taken from the item, so any change to the logged
// wording fails these comparisons.
const Line kFalseLine{kLogLevelDetail, kCheckFunction, L"IsInternetOptionProxy RETURN FALSE"};
const Line kTrueLine{kLogLevelDetail, kCheckFunction, L"IsInternetOptionProxy RETURN TRUE"};
// MyOutput logs under its own function name at the step level, and the text keeps its trailing CR
// LF.
const Line kQueryError{kLogLevelStep, L"QV::QVNetFixItemUtil::MyOutput", L"InternetQueryOption error\r\n"};

Line FlagsLine(const wchar_t* text) { return {kLogLevelStep, kProxyFunction, text}; }

struct CheckCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t fault;
  Lines lines;
};

TEST(BrowserConfigTest, CheckFlagsProxyServersAndScriptsOnly) {
  // Builds a set-up that stores value as the simulated connection's flags, e.g. 0x3 for direct
  // plus proxy.
  auto flags = [](std::uint32_t value) { return [value](SimMachine& m) { m.sim_internet().SetFlags(value); }; };
  const std::vector<CheckCase> cases = {
      {"new user: direct with automatic detection", [](SimMachine&) {}, 0, {kFalseLine}},
      {"direct only", flags(0x1), 0, {kFalseLine}},
      {"direct and proxy", flags(0x3), 1, {FlagsLine(L"INTERNET_PER_CONN_FLAGS=0x3"), kTrueLine}},
      {"configuration script", flags(0x5), 1, {FlagsLine(L"INTERNET_PER_CONN_FLAGS=0x5"), kTrueLine}},
      {"everything on", flags(0xF), 1, {FlagsLine(L"INTERNET_PER_CONN_FLAGS=0xF"), kTrueLine}},
      {"WinINet missing", [](SimMachine& m) { m.sim_system().RemoveLibrary(L"wininet.dll"); }, 0,
       {kQueryError, kFalseLine}},
      {"query entry point missing",
       [](SimMachine& m) { m.sim_system().RemoveEntryPoint(L"wininet.dll", "InternetQueryOptionW"); }, 0,
       {kQueryError, kFalseLine}},
      {"query fails",
       [](SimMachine& m) {
         // These flags alone would give a fault, so the expected 0 shows a failed query counts as
         // no proxy.
         m.sim_internet().SetFlags(0x3);
         m.sim_system().FailEntryPoint("InternetQueryOptionW");
       },
       0, {kQueryError, kFalseLine}},
      {"query raises",
       [](SimMachine& m) {
         m.sim_internet().SetFlags(0x3);
         m.sim_system().RaiseInEntryPoint("InternetQueryOptionW");
       },
       0, {kQueryError, kFalseLine}},
  };
  // Each case gets its own machine, so a removed library or a failing entry point never carries
  // over into the next case.
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    c.setUp(machine.machine());
    Lines lines;
    EXPECT_EQ(c.fault, RunCheck(&lines));
    EXPECT_EQ(c.lines, lines);
  }
}

TEST(BrowserConfigTest, WinInetIsLoadedOnceForAllCalls) {
  ScopedMachineForTesting machine;
  Lines lines;
  RunCheck(&lines);
  RunCheck(&lines);
  // Two checks load wininet.dll once, yet each still reaches InternetQueryOptionW, because the
  // entry point is looked up on every call.
  EXPECT_EQ(1u, machine->sim_system().LoadCount(L"wininet.dll"));
  std::vector<std::string> calls;
  // Only calls whose names start with Internet are kept, so other simulated calls do not disturb
  // the comparison.
  for (const std::string& call : machine->sim_system().CallsMade())
    if (call.rfind("Internet", 0) == 0) calls.push_back(call);
  EXPECT_EQ((std::vector<std::string>{"InternetQueryOptionW", "InternetQueryOptionW"}), calls);
}

// A failed load of WinINet is not remembered: the next check loads it and reads the settings.
TEST(BrowserConfigTest, WinInetLoadsOnTheCallAfterAFailedLoad) {
  ScopedMachineForTesting machine;
  machine->sim_internet().SetFlags(0x3);
  // While loading is refused, the check reads nothing, reports no fault and no load is counted.
  machine->sim_system().FailLibraryLoad(L"wininet.dll", true);
  Lines lines;
  EXPECT_EQ(0u, RunCheck(&lines));
  EXPECT_EQ((Lines{kQueryError, kFalseLine}), lines);
  EXPECT_EQ(0u, machine->sim_system().LoadCount(L"wininet.dll"));
  // Once loading is allowed again, the very next check loads the library and sees 0x3.
  machine->sim_system().FailLibraryLoad(L"wininet.dll", false);
  lines.clear();
  EXPECT_EQ(1u, RunCheck(&lines));
  EXPECT_EQ((Lines{FlagsLine(L"INTERNET_PER_CONN_FLAGS=0x3"), kTrueLine}), lines);
  EXPECT_EQ(1u, machine->sim_system().LoadCount(L"wininet.dll"));
}

// 0xdead again shows that Repair writes its result even when it does nothing.
std::uint32_t RunRepair(std::uint32_t checkFault) {
  std::uint32_t result = 0xdead;
  CreateNetFixItem(kItemBrowser)->Repair(checkFault, &result);
  return result;
}

TEST(BrowserConfigTest, RepairSwitchesToDirectAndKeepsTheTexts) {
  ScopedMachineForTesting machine;
  machine->sim_shell().AddFile(kRegsvr32);
  // 0xF turns every flag on and both texts are stored, to show the repair replaces only the flags.
  machine->sim_internet().SetFlags(0xF);
  machine->sim_internet().SetText(os::kPerConnProxyServer, std::wstring(L"10.0.0.1:3128"));
  machine->sim_internet().SetText(os::kPerConnAutoconfigUrl, std::wstring(L"http://wpad/wpad.dat"));
  // kProxyInUse is the bit Check reports; a result of 0 means the direct flag was stored.
  EXPECT_EQ(0u, RunRepair(QVNetFixBrowserConfig::kProxyInUse));
  EXPECT_EQ(os::kProxyTypeDirect, machine->sim_internet().flags());
  EXPECT_EQ(std::wstring(L"10.0.0.1:3128"), machine->sim_internet().text(os::kPerConnProxyServer));
  EXPECT_EQ(std::wstring(L"http://wpad/wpad.dat"), machine->sim_internet().text(os::kPerConnAutoconfigUrl));
  // The per-connection flags are set first, then the settings-changed and refresh notices.
  EXPECT_EQ((std::vector<std::uint32_t>{os::kInternetOptionPerConnectionOption, os::kInternetOptionSettingsChanged,
                                        os::kInternetOptionRefresh}),
            machine->sim_internet().setOptions());
  EXPECT_FALSE(machine->sim_shell().launches().empty());
  Lines lines;
  // After the repair a fresh check sees only the direct flag and reports no fault.
  EXPECT_EQ(0u, RunCheck(&lines));
}

TEST(BrowserConfigTest, RepairReRegistersOncePerModuleLoad) {
  ScopedMachineForTesting machine;
  machine->sim_shell().AddFile(kRegsvr32);
  EXPECT_EQ(0u, RunRepair(QVNetFixBrowserConfig::kProxyInUse));
  const std::size_t launches = machine->sim_shell().launches().size();
  EXPECT_GT(launches, 0u);
  for (const auto& launch : machine->sim_shell().launches()) EXPECT_EQ(kRegsvr32, launch.file);
  // The second repair on the same machine starts no regsvr32 but still sets its three options, so
  // 3 + 3 = 6 are recorded.
  EXPECT_EQ(0u, RunRepair(QVNetFixBrowserConfig::kProxyInUse));
  EXPECT_EQ(launches, machine->sim_shell().launches().size());
  EXPECT_EQ(6u, machine->sim_internet().setOptions().size());
}

TEST(BrowserConfigTest, RepairWithoutBitZeroDoesNothing) {
  ScopedMachineForTesting machine;
  machine->sim_shell().AddFile(kRegsvr32);
  machine->sim_internet().SetFlags(0x3);
  // Only bit 0 counts: 2 and 0x10 are other bits, so nothing is launched, set or changed.
  for (std::uint32_t checkFault : {0u, 2u, 0x10u}) EXPECT_EQ(0u, RunRepair(checkFault)) << checkFault;
  EXPECT_TRUE(machine->sim_shell().launches().empty());
  EXPECT_TRUE(machine->sim_internet().setOptions().empty());
  EXPECT_EQ(0x3u, machine->sim_internet().flags());
}

struct RepairCase {
  const char* name;
  std::function<void(SimMachine&)> setUp;
  std::uint32_t result;
  std::vector<std::uint32_t> setOptions;
};

// Every way the set call can fail leaves result 1, no recorded option and the flags still at 0x3.
// The notices are skipped because Repair returns right after the failed set.
TEST(BrowserConfigTest, RepairFailures) {
  const std::vector<RepairCase> cases = {
      {"WinINet missing", [](SimMachine& m) { m.sim_system().RemoveLibrary(L"wininet.dll"); }, 1, {}},
      {"setting entry point missing",
       [](SimMachine& m) { m.sim_system().RemoveEntryPoint(L"wininet.dll", "InternetSetOptionW"); }, 1, {}},
      {"setting refused", [](SimMachine& m) { m.sim_system().FailEntryPoint("InternetSetOptionW"); }, 1, {}},
      {"setting raises", [](SimMachine& m) { m.sim_system().RaiseInEntryPoint("InternetSetOptionW"); }, 1, {}},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMachineForTesting machine;
    // A proxy flag is stored first, so an unchanged 0x3 shows that the failed set wrote nothing.
    machine->sim_internet().SetFlags(0x3);
    c.setUp(machine.machine());
    EXPECT_EQ(c.result, RunRepair(QVNetFixBrowserConfig::kProxyInUse));
    EXPECT_EQ(c.setOptions, machine->sim_internet().setOptions());
    EXPECT_EQ(0x3u, machine->sim_internet().flags());
  }
}

}  // namespace
}  // namespace QV
