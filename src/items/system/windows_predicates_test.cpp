/*
 * Checks the three version predicates against a table of simulated versions, including a non-NT
 * platform and a failed version query, and checks the single log line that each case produces.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "support/log.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using Texts = std::vector<std::wstring>;

TEST(VersionPredicatesTest, FollowTheDetectedVersion) {
  struct {
    std::uint32_t major, minor, platform;
    bool fails;
    bool xp, xpOrLater, vistaOrLater;
    const wchar_t* line;
  } const cases[] = {
      {5, 0, 2, false, false, false, false, L"dwMajorVersion = 5,dwMinorVersion = 0"},
      {5, 1, 2, false, true, true, false, L"dwMajorVersion = 5,dwMinorVersion = 1"},
      {5, 2, 2, false, false, true, false, L"dwMajorVersion = 5,dwMinorVersion = 2"},
      {6, 0, 2, false, false, true, true, L"dwMajorVersion = 6,dwMinorVersion = 0"},
      {6, 1, 1, false, false, true, false, L"dwMajorVersion = 6,dwMinorVersion = 1"},
      {10, 0, 2, false, false, true, true, L"dwMajorVersion = 10,dwMinorVersion = 0"},
      {6, 1, 2, true, false, false, false, L"dwMajorVersion = 0,dwMinorVersion = 0"},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    QV::testing::ScopedLogCapture log;
    machine->sim_version().SetVersionEx(c.major, c.minor, 1, c.platform);
    // kernel32's file version is kept equal to the reported version, so both version sources
    // agree.
    machine->sim_version().SetKernel32FileVersion(static_cast<std::uint16_t>(c.major),
                                                  static_cast<std::uint16_t>(c.minor), 1);
    // A failed query must read as version 0.0: all three predicates are false and the logged line
    // shows zeros.
    if (c.fails) machine->sim_version().FailVersionEx(os::kErrorInvalidParameter);
    EXPECT_EQ(c.xp, QVNetFixItemUtil::IsWindowsXP()) << c.line;
    EXPECT_EQ(c.xpOrLater, QVNetFixItemUtil::IsWindowsXPorLater()) << c.line;
    EXPECT_EQ(c.vistaOrLater, QVNetFixItemUtil::IsVistaOrLater()) << c.line;
    // Only IsWindowsXP logs, so each case yields exactly one line.
    EXPECT_EQ(Texts{c.line}, log.messages());
  }
}

}  // namespace
}  // namespace QV
