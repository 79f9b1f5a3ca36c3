#include "report/human_report.h"

#include <gtest/gtest.h>

#include "report/run_fixtures_test.h"

namespace QV {
namespace report {
namespace {

using testing::CheckPass;
using testing::MakeRun;
using testing::RepairPass;
using testing::WholePass;

std::string ReportOf(const Run& run) { return HumanReport(run, Summarize(run)); }

TEST(HumanReport, CheckListsEveryItemWithItsFaultInWords) {
  const std::string report = ReportOf(MakeRun("check", {CheckPass({{1, 1}, {4, 1}}, 7123)}));
  EXPECT_EQ(report,
            "linkmend check: check 7.1 s\n"
            "\n"
            "  item              check\n"
            "  adapter link      sound\n"
            "  IP configuration  FAULT 0x1\n"
            "      - the adapter uses DHCP but has no address, or only a link-local one (169.254.x.x)\n"
            "  DHCP service      sound\n"
            "  DNS               sound\n"
            "  hosts file        FAULT 0x1\n"
            "      - the hosts file holds lines other than comments, the localhost line and the suite's DNS pins\n"
            "  browser proxy     sound\n"
            "  web reachability  sound\n"
            "\n"
            "2 faults found. \"linkmend.exe fix\" repairs what it can and checks again.\n");
}

TEST(HumanReport, FixShowsEachItemBeforeTheRepairAndAfter) {
  const std::string report = ReportOf(MakeRun(
      "fix", {CheckPass({{2, 4}, {4, 1}}, 7000), RepairPass({{2, kStateRepairNeedsRestart}, {4, kStateSound}}, 2050),
              CheckPass({{2, 4}}, 7999)}));
  EXPECT_EQ(report,
            "linkmend fix: check 7.0 s, repair 2.0 s, check 7.9 s\n"
            "\n"
            "  item              before        repair        after\n"
            "  adapter link      sound         -             sound\n"
            "  IP configuration  sound         -             sound\n"
            "  DHCP service      FAULT 0x4     not running   FAULT 0x4\n"
            "      - the \"Dhcp\" service is neither running nor starting\n"
            "      repair: the \"Dhcp\" service was reconfigured but did not reach the running state\n"
            "  DNS               sound         -             sound\n"
            "  hosts file        FAULT 0x1     repaired      sound\n"
            "      - the hosts file holds lines other than comments, the localhost line and the suite's DNS pins\n"
            "  browser proxy     sound         -             sound\n"
            "  web reachability  sound         -             sound\n"
            "\n"
            "1 fault remains. \"linkmend.exe strong\" resets the IP stack and Winsock as a last resort.\n");
}

TEST(HumanReport, AnAdapterLinkFaultSaysWhatToDoAndThatTheCheckEndedThere) {
  const std::string report = ReportOf(MakeRun("check", {CheckPass({{0, 2}})}));
  EXPECT_NE(report.find("  adapter link      FAULT 0x2\n"), std::string::npos) << report;
  EXPECT_NE(report.find("      what to do: plug the network cable in"), std::string::npos) << report;
  EXPECT_NE(report.find("  web reachability  not checked\n"), std::string::npos) << report;
  EXPECT_NE(report.find("The check ends at an adapter link fault"), std::string::npos) << report;
}

TEST(HumanReport, WholeMachineRepairsReportTheirOutcome) {
  struct Case {
    report::Run run;
    const char* line;
    const char* verdict;
  } cases[] = {
      {MakeRun("repair-all", {WholePass(kModeRepairAll, kStateRepairAllSound)}),
       "  repair-all: every item's repair succeeded\n", "No faults remain.\n"},
      {MakeRun("repair-all", {WholePass(kModeRepairAll, kStateRepairAllFailed, 0x10000)}),
       "  repair-all: at least one item's repair failed (last result 0x10000)\n", "1 fault remains."},
      {MakeRun("strong", {WholePass(kModeStrongRepair, kStateToolLaunched)}),
       "  strong repair: netsh.exe was started to reset the IP stack and Winsock\n"
       "      restart Windows to complete the reset\n",
       "No faults remain.\n"},
      {MakeRun("strong", {WholePass(kModeStrongRepair, kStateToolMissing)}),
       "  strong repair: netsh.exe was not found: nothing was reset\n", "1 fault remains."},
      {MakeRun("strong", {WholePass(kModeStrongRepair, 0)}), "  strong repair: sent no result\n",
       "A pass did not end normally"},
  };
  for (const Case& c : cases) {
    const std::string report = ReportOf(c.run);
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
    EXPECT_NE(report.find(c.verdict), std::string::npos) << report;
    EXPECT_EQ(report.find("  item "), std::string::npos) << "no item table without a check: " << report;
  }
}

TEST(HumanReport, SecondsAreShownInTenthsRoundedDown) {
  EXPECT_EQ(SecondsText(0), "0.0 s");
  EXPECT_EQ(SecondsText(1999), "1.9 s");
  EXPECT_EQ(SecondsText(12050), "12.0 s");
  EXPECT_EQ(PassName(5), "strong repair");
  EXPECT_EQ(PassName(3), "mode 3");
}

}  // namespace
}  // namespace report
}  // namespace QV
