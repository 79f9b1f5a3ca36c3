/*
 * Tests the library cache on a simulated machine: loads under differently cased names reuse one
 * handle and one load, empty or missing names and missing entry points give null, and a new
 * machine starts with an empty cache.
 */
#include "support/library_cache.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

TEST(LibraryCacheTest, LoadsEachLibraryOnce) {
  ScopedMachineForTesting machine;
  os::ModuleHandle first = LoadLibraryCached(L"Shell32.dll");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, LoadLibraryCached(L"SHELL32.DLL"));
  EXPECT_EQ(first, LoadLibraryCached(L"shell32.dll"));
  EXPECT_EQ(1u, machine->sim_system().LoadCount(L"shell32.dll"));
  EXPECT_EQ(nullptr, LoadLibraryCached(L""));
  EXPECT_EQ(nullptr, LoadLibraryCached(L"missing.dll"));
  EXPECT_EQ(nullptr, LookUpEntryPoint(L"missing.dll", "Anything"));
  machine->sim_system().RemoveEntryPoint(L"ole32.dll", "CoTaskMemFree");
  EXPECT_EQ(nullptr, LookUpEntryPoint(L"Ole32.dll", "CoTaskMemFree"));
  EXPECT_NE(nullptr, LookUpEntryPoint(L"Ole32.dll", "CoInitialize"));
  EXPECT_EQ(nullptr, LookUpEntryPoint(L"Ole32.dll", "NoSuchFunction"));
}

TEST(LibraryCacheTest, CacheDoesNotOutliveItsMachine) {
  {
    ScopedMachineForTesting machine;
    LoadLibraryCached(L"dnsapi.dll");
  }
  // The first machine's reset dropped the cache, so this machine's load count of one shows the
  // library was loaded again on it.
  ScopedMachineForTesting machine;
  LoadLibraryCached(L"dnsapi.dll");
  EXPECT_EQ(1u, machine->sim_system().LoadCount(L"dnsapi.dll"));
}

}  // namespace
}  // namespace QV
