/*
 * Tests, on a simulated machine, where system tools start from and the browser component
 * re-registration. Each case builds a fresh ScopedMachineForTesting and sets the reported and file
 * versions, the processor architecture and the Wow64 state. It then compares the regsvr32 launches
 * that the shell simulator recorded with argument lists built from kCommon and Plus. The helpers
 * rebuild each expected argument with the quoted system32 path, so the tests also pin that
 * components are named by their system32 path even when regsvr32 itself starts from sysnative.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using os::sim::SimMachine;
using Texts = std::vector<std::wstring>;

// Expected argument paths use this directory in every test, the Wow64 one included.
constexpr const wchar_t* kSystem32 = L"C:\\windows\\system32";
constexpr const wchar_t* kRegsvr32 = L"C:\\windows\\system32\\regsvr32.exe";

// The last two cases show that when the Wow64 question cannot be answered, the code falls back to
// system32 instead of failing.
TEST(GetSystemToolDirTest, SystemDirectoryOrItsSysnativeAliasUnderWow64) {
  struct {
    const char* name;
    bool wow64;
    bool missing;
    bool fails;
    const wchar_t* expected;
  } const cases[] = {
      {"32-bit Windows", false, false, false, L"C:\\windows\\system32"},
      {"32-bit process on 64-bit Windows", true, false, false, L"C:\\windows\\sysnative"},
      {"IsWow64Process missing", true, true, false, L"C:\\windows\\system32"},
      {"IsWow64Process fails", true, false, true, L"C:\\windows\\system32"},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    machine->sim_version().SetWow64(c.wow64);
    if (c.missing) machine->sim_version().RemoveIsWow64Process();
    if (c.fails) machine->sim_version().FailIsWow64Process(os::kErrorAccessDenied);
    // Seeded with text so the test shows that the output is replaced, not appended to.
    std::wstring directory = L"stale";
    // 19 is the length of C:\windows\system32, which is what the system directory query returns;
    // it stays 19 when the sysnative alias is handed out.
    EXPECT_EQ(19u, QVNetFixItemUtil::GetSystemToolDir(&directory)) << c.name;
    EXPECT_EQ(c.expected, directory) << c.name;
    std::wstring netsh;
    EXPECT_TRUE(QVNetFixItemUtil::GetSystemToolPath(L"netsh.exe", &netsh)) << c.name;
    EXPECT_EQ(std::wstring(c.expected) + L"\\netsh.exe", netsh) << c.name;
  }
}

// A failed system directory query wins over Wow64: the count is 0, the directory is emptied, and
// GetSystemToolPath returns false and leaves its output as it was.
TEST(GetSystemToolDirTest, UnknownSystemDirectoryGivesNoToolPath) {
  ScopedMachineForTesting machine;
  machine->sim_version().FailGetSystemDirectory(os::kErrorAccessDenied);
  machine->sim_version().SetWow64(true);
  std::wstring directory = L"stale";
  EXPECT_EQ(0u, QVNetFixItemUtil::GetSystemToolDir(&directory));
  EXPECT_EQ(L"", directory);
  std::wstring path = L"kept";
  EXPECT_FALSE(QVNetFixItemUtil::GetSystemToolPath(L"netsh.exe", &path));
  EXPECT_EQ(L"kept", path);
}

// The regsvr32 arguments of the components, as started from kSystem32.
Texts Arguments(std::initializer_list<const wchar_t*> components) {
  Texts texts;
  for (const wchar_t* component : components) {
    std::wstring text = component;
    const std::size_t space = text.rfind(L' ');
    texts.push_back(text.substr(0, space) + L" \"" + kSystem32 + L"\\" + text.substr(space + 1) + L"\"");
  }
  return texts;
}

// The twenty components that every registering case starts with, in launch order.
const Texts kCommon = Arguments({L"/s actxprxy.dll",  L"/s mshtml.dll",   L"/s /i urlmon.dll", L"/s /i browseui.dll",
                                 L"/s oleaut32.dll",  L"/s shell32.dll",  L"/s jscript.dll",   L"/s vbscript.dll",
                                 L"/s mshtmled.dll",  L"/s panmap.dll",   L"/s CLBCATQ.DLL",   L"/s cscui.dll",
                                 L"/s MLANG.dll",     L"/s stobject.dll", L"/s WINHTTP.dll",   L"/s Wmsxml3.dll",
                                 L"/s query.dll",     L"/s pngfilt.dll",  L"/s hlink.dll",     L"/s wmp.dll"});

// The version-dependent extras come after the common components, matching the order in which they
// are launched.
Texts Plus(Texts texts, std::initializer_list<const wchar_t*> more) {
  for (const std::wstring& text : Arguments(more)) texts.push_back(text);
  return texts;
}

// Every launch must be a hidden open with no working directory; a missing parameter string becomes
// (null), so it shows up as a mismatch instead of being skipped.
Texts LaunchedArguments(SimMachine& machine) {
  Texts texts;
  for (const auto& launch : machine.sim_shell().launches()) {
    EXPECT_EQ(L"open", launch.verb);
    EXPECT_EQ(std::nullopt, launch.directory);
    EXPECT_EQ(os::kSwHide, launch.showCommand);
    texts.push_back(launch.parameters.value_or(L"(null)"));
  }
  return texts;
}

// Windows 2000, Server 2003 and 64-bit Windows 8 register nothing. XP adds atl.dll, and with IE 6
// also shdocvw.dll. The 6.1 and 6.2 cases with mshtml 9 or later add jscript9.dll. An unreadable
// mshtml version leaves only the common list.
TEST(ReRegisterIEComponentsTest, ComponentsFollowTheWindowsAndBrowserVersions) {
  struct {
    const char* name;
    std::uint16_t reportedMajor, reportedMinor;  // GetVersionExW
    std::uint16_t kernel32Major, kernel32Minor;  // the true release on 6.2 and later
    bool is64;
    std::optional<std::uint16_t> mshtml;
    Texts expected;
  } const cases[] = {
      {"Windows 2000", 5, 0, 5, 0, false, 6, {}},
      {"XP with IE 6", 5, 1, 5, 1, false, 6, Plus(kCommon, {L"/s atl.dll", L"/s shdocvw.dll"})},
      {"XP with IE 8", 5, 1, 5, 1, false, 8, Plus(kCommon, {L"/s atl.dll"})},
      {"Server 2003", 5, 2, 5, 2, false, 9, {}},
      {"Vista with IE 7", 6, 0, 6, 0, false, 7, kCommon},
      {"7 with IE 9", 6, 1, 6, 1, true, 9, Plus(kCommon, {L"/s jscript9.dll"})},
      {"7 with an unreadable mshtml version", 6, 1, 6, 1, false, std::nullopt, kCommon},
      {"8 32-bit", 6, 2, 6, 2, false, 10, Plus(kCommon, {L"/s jscript9.dll"})},
      {"8 64-bit", 6, 2, 6, 2, true, 10, {}},
      {"10 64-bit, reported as 6.2", 6, 2, 10, 0, true, 11, Plus(kCommon, {L"/s jscript9.dll"})},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    QV::testing::ScopedLogCapture log;
    os::sim::SimVersion& version = machine->sim_version();
    version.SetVersionEx(c.reportedMajor, c.reportedMinor, 1000);
    version.SetKernel32FileVersion(c.kernel32Major, c.kernel32Minor, 1000);
    version.SetNativeProcessorArchitecture(c.is64 ? os::kProcessorArchitectureAmd64 : 0);
    if (c.mshtml) version.SetFileVersion(L"MSHTML.DLL", *c.mshtml, 0, 1);
    // Without this file nothing is launched at all, as NothingWithoutRegsvr32 shows.
    machine->sim_shell().AddFile(kRegsvr32);
    QVNetFixItemUtil::ReRegisterIEComponents();
    EXPECT_EQ(c.expected, LaunchedArguments(machine.machine())) << c.name;
    for (const auto& launch : machine->sim_shell().launches()) EXPECT_EQ(kRegsvr32, launch.file) << c.name;
    // The skip is decided on kernel32's file version: Windows 10 reporting 6.2 has a kernel32 of
    // 10 and registers normally.
    const bool skipped64 = c.reportedMajor == 6 && c.reportedMinor == 2 && c.kernel32Major == 6 && c.is64;
    if (skipped64) {
      // The skipped case leaves exactly this one log line and no launches.
      EXPECT_EQ(Texts{L"Win8 x64不注册内核\r\n"}, log.messages()) << c.name;
    }
  }
}

// On 5.1 a run logs IsWindowsXP's version line three times, once for each time the XP test is
// made.
TEST(ReRegisterIEComponentsTest, LogsTheVersionAtEachXpTest) {
  ScopedMachineForTesting machine;
  QV::testing::ScopedLogCapture log;
  machine->sim_version().SetVersionEx(5, 1, 2600);
  machine->sim_shell().AddFile(kRegsvr32);
  QVNetFixItemUtil::ReRegisterIEComponents();
  EXPECT_EQ(Texts(3, L"dwMajorVersion = 5,dwMinorVersion = 1"), log.messages());
}

// Under Wow64 on a 64-bit machine only the regsvr32 path moves to sysnative; the component paths
// in the arguments stay the system32 ones of kCommon.
TEST(ReRegisterIEComponentsTest, Wow64StartsTheNativeRegsvr32WithSystemDirectoryPaths) {
  ScopedMachineForTesting machine;
  machine->sim_version().SetWow64(true);
  machine->sim_version().SetNativeProcessorArchitecture(os::kProcessorArchitectureAmd64);
  machine->sim_shell().AddFile(L"C:\\Windows\\SysNative\\regsvr32.exe");
  QVNetFixItemUtil::ReRegisterIEComponents();
  const auto launches = machine->sim_shell().launches();
  ASSERT_EQ(kCommon.size(), launches.size());
  EXPECT_EQ(L"C:\\windows\\sysnative\\regsvr32.exe", launches.front().file);
  EXPECT_EQ(kCommon, LaunchedArguments(machine.machine()));
}

// No launch and not even the version line, so the regsvr32 presence check comes before any version
// test.
TEST(ReRegisterIEComponentsTest, NothingWithoutRegsvr32) {
  ScopedMachineForTesting machine;
  QV::testing::ScopedLogCapture log;
  machine->sim_version().SetVersionEx(5, 1, 2600);
  QVNetFixItemUtil::ReRegisterIEComponents();
  EXPECT_TRUE(machine->sim_shell().launches().empty());
  EXPECT_EQ(Texts{}, log.messages());
}

// Two Once calls give a single run of kCommon.size() launches; the direct call then adds another
// full run.
TEST(ReRegisterIEComponentsTest, OnceRunsAtMostOncePerModuleLoad) {
  {
    ScopedMachineForTesting machine;
    machine->sim_shell().AddFile(kRegsvr32);
    QVNetFixItemUtil::ReRegisterIEComponentsOnce();
    QVNetFixItemUtil::ReRegisterIEComponentsOnce();
    EXPECT_EQ(kCommon.size(), machine->sim_shell().launches().size());
    // A direct call does not look at the flag.
    QVNetFixItemUtil::ReRegisterIEComponents();
    EXPECT_EQ(2 * kCommon.size(), machine->sim_shell().launches().size());
  }
  // The test guard resets the flag, as a fresh module load would have it.
  ScopedMachineForTesting machine;
  machine->sim_shell().AddFile(kRegsvr32);
  QVNetFixItemUtil::ReRegisterIEComponentsOnce();
  EXPECT_EQ(kCommon.size(), machine->sim_shell().launches().size());
}

}  // namespace
}  // namespace QV
