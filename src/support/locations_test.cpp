/*
 * Tests the location functions on a simulated machine: the module directory follows the module's
 * own path rather than the host's, the shell gives the application-data folder and its item list
 * is freed, every way of breaking the shell route falls back to APPDATA, no source at all gives
 * false and empty results, the configuration directory is created, and expansion keeps unknown
 * references.
 */
#include "support/locations.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

TEST(LocationsTest, ModuleDirIsTheModulesOwnNotTheHosts) {
  ScopedMachineForTesting machine;
  machine->sim_system().SetExecutablePath(L"C:\\Host\\host.exe");
  machine->sim_system().SetModulePath(L"C:\\Suite\\Net\\Linkmend.dll");
  EXPECT_EQ(L"C:\\Suite\\Net\\", GetModuleDir());
  EXPECT_EQ(L"C:\\Suite\\Net\\Data\\AAD01.data", GetDataFilePath(L"AAD01.data"));
}

TEST(LocationsTest, AppDataComesFromTheShell) {
  ScopedMachineForTesting machine;
  machine->sim_system().SetAppDataFolder(std::wstring(L"C:\\Shell\\Roaming"));
  std::wstring path = L"old";
  // Starts from "old" to show the call clears the output before filling it.
  EXPECT_TRUE(GetAppDataDir(&path));
  EXPECT_EQ(L"C:\\Shell\\Roaming", path);
  // The item list is freed.
  EXPECT_EQ(0u, machine->sim_system().OutstandingAllocations());
  // The calls come in this order: folder location, path conversion, then freeing the item list.
  EXPECT_EQ((std::vector<std::string>{"SHGetSpecialFolderLocation", "SHGetPathFromIDListW", "CoTaskMemFree"}),
            machine->sim_system().CallsMade());
}

TEST(LocationsTest, AppDataFallsBackToTheEnvironment) {
  const struct {
    const char* name;
    void (*breakShell)(os::sim::SimSystem&);
  } cases[] = {
      {"no Shell32", [](os::sim::SimSystem& s) { s.RemoveLibrary(L"shell32.dll"); }},
      {"no Ole32", [](os::sim::SimSystem& s) { s.RemoveLibrary(L"ole32.dll"); }},
      {"no folder function",
       [](os::sim::SimSystem& s) { s.RemoveEntryPoint(L"shell32.dll", "SHGetSpecialFolderLocation"); }},
      {"no free function", [](os::sim::SimSystem& s) { s.RemoveEntryPoint(L"ole32.dll", "CoTaskMemFree"); }},
      {"folder lookup fails", [](os::sim::SimSystem& s) { s.SetAppDataFolder(std::nullopt); }},
      {"path conversion fails", [](os::sim::SimSystem& s) { s.FailEntryPoint("SHGetPathFromIDListW"); }},
      {"folder lookup raises", [](os::sim::SimSystem& s) { s.RaiseInEntryPoint("SHGetSpecialFolderLocation"); }},
      {"path conversion raises", [](os::sim::SimSystem& s) { s.RaiseInEntryPoint("SHGetPathFromIDListW"); }},
  };
  // Each case gets a fresh machine, so one case's removed library or broken entry point and its
  // cached handles cannot reach the next.
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    machine->sim_system().SetEnvironmentVariable(L"APPDATA", std::wstring(L"C:\\Env\\Roaming"));
    c.breakShell(machine->sim_system());
    std::wstring path;
    EXPECT_TRUE(GetAppDataDir(&path)) << c.name;
    EXPECT_EQ(L"C:\\Env\\Roaming", path) << c.name;
  }
}

TEST(LocationsTest, NoAppDataAnywhereGivesFalse) {
  ScopedMachineForTesting machine;
  machine->sim_system().SetAppDataFolder(std::nullopt);
  machine->sim_system().SetEnvironmentVariable(L"APPDATA", std::nullopt);
  std::wstring path = L"old";
  EXPECT_FALSE(GetAppDataDir(&path));
  // With no folder found the old contents are still gone, and the configuration directory is empty
  // because GetAppDataDir failed.
  EXPECT_EQ(L"", path);
  EXPECT_EQ(L"", GetSuiteConfigDir());
}

TEST(LocationsTest, SuiteConfigDirIsCreated) {
  ScopedMachineForTesting machine;
  // The folder ends in a backslash and the expected result has no doubled separator, so the joins
  // add no second one.
  machine->sim_system().SetAppDataFolder(std::wstring(L"C:\\Users\\u\\AppData\\Roaming\\"));
  EXPECT_EQ(L"C:\\Users\\u\\AppData\\Roaming\\Sentrova\\Config", GetSuiteConfigDir());
  EXPECT_TRUE(machine->sim_files().Exists(L"C:\\Users\\u\\AppData\\Roaming\\Sentrova\\Config"));
}

TEST(LocationsTest, ExpandEnvironmentReplacesKnownReferences) {
  ScopedMachineForTesting machine;
  machine->sim_system().SetEnvironmentVariable(L"SystemRoot", std::wstring(L"C:\\Windows"));
  EXPECT_EQ(L"C:\\Windows\\System32\\drivers\\etc", ExpandEnvironment(L"%SystemRoot%\\System32\\drivers\\etc"));
  // An unknown reference stays exactly as written.
  EXPECT_EQ(L"%Unknown%\\x", ExpandEnvironment(L"%Unknown%\\x"));
  EXPECT_EQ(L"plain\\path", ExpandEnvironment(L"plain\\path"));
}

}  // namespace
}  // namespace QV
