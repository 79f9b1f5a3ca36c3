/*
 * Checks HumanReport's exact text against runs built with the shared fixtures. MakeRun takes a
 * command and its passes. CheckPass lists item ids with their fault words, RepairPass lists each
 * item's repair state, and WholePass stands for one whole-machine repair. Each test summarizes the
 * run with Summarize and passes both to HumanReport. Full-text comparisons pin the layout and
 * wording, while the other tests search for single lines so that unrelated wording can change
 * without breaking them. SecondsText and PassName are checked on their own at the end.
 */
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

// Builds the summary from the same run, so every expectation below exercises Summarize and
// HumanReport together.
std::string ReportOf(const Run& run) { return HumanReport(run, Summarize(run)); }

// Item ids map to rows in a fixed order, from 0 adapter link to 6 web reachability. Here ids 1 and
// 4 carry fault word 0x1, and 7123 ms prints as 7.1 s because tenths are rounded down. A
// check-only run has a single column and closes by counting its faults and naming the fix command.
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

// The first check finds DHCP (id 2) at 0x4 and the hosts file (id 4) at 0x1. The repair says DHCP
// needs a restart and the hosts file is sound, and the second check still finds 0x4 on DHCP. So
// DHCP reads "repair ran, still FAULT 0x4" with its repair line and restart advice, the hosts file
// reads "fixed", 2050 ms shows as 2.0 s and 7999 ms as 7.9 s.
TEST(HumanReport, FixShowsEachItemBeforeTheRepairAndWhatTheCheckAfterItFound) {
  const std::string report = ReportOf(MakeRun(
      "fix", {CheckPass({{2, 4}, {4, 1}}, 7000), RepairPass({{2, kStateRepairNeedsRestart}, {4, kStateSound}}, 2050),
              CheckPass({{2, 4}}, 7999)}));
  EXPECT_EQ(report,
            "linkmend fix: check 7.0 s, repair 2.0 s, check 7.9 s\n"
            "\n"
            "  item              before        after\n"
            "  adapter link      sound         sound\n"
            "  IP configuration  sound         sound\n"
            "  DHCP service      FAULT 0x4     repair ran, still FAULT 0x4\n"
            "      - the \"Dhcp\" service is neither running nor starting\n"
            "      repair: the \"Dhcp\" service was reconfigured but did not reach the running state\n"
            "      what to do: restart Windows, then check again\n"
            "  DNS               sound         sound\n"
            "  hosts file        FAULT 0x1     fixed\n"
            "      - the hosts file holds lines other than comments, the localhost line and the suite's DNS pins\n"
            "  browser proxy     sound         sound\n"
            "  web reachability  sound         sound\n"
            "\n"
            "1 fault remains. \"linkmend.exe strong\" resets the IP stack and Winsock as a last resort for the DHCP "
            "service.\n");
}

// When the check after the repair finds a different word (0x5 before, 0x1 after), the report adds
// an "after:" line with the new word's meaning and bases the advice on the new word rather than
// the first one.
TEST(HumanReport, AFaultAfterTheRepairThatDiffersFromTheOneBeforeGetsItsOwnMeaningsAndAdvice) {
  const std::string report = ReportOf(MakeRun(
      "repair", {CheckPass({{2, 5}}), RepairPass({{2, kStateRepairFailed}}), CheckPass({{2, 1}})}));
  // The "after:" line is matched without its line break, so more text on that line does not fail
  // the test.
  for (const char* line : {
           "  DHCP service      FAULT 0x5     repair ran, still FAULT 0x1\n",
           "      - the \"Dhcp\" service is neither running nor starting\n",
           "      repair: the item's repair reported a failure\n",
           "      after: DHCP is disabled for the adapter",
           "      what to do: set the adapter to obtain its address automatically, or correct its static gateway\n",
       }) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

// The closing sentence offers the strong repair only for remaining faults it can help. A
// hosts-file fault (id 4) or an adapter-link fault (id 0) gets no such offer. IP configuration (1)
// and DNS (3) are named in item order, while the browser proxy fault (5) counts among the 3
// remaining but is left out of the list.
TEST(HumanReport, TheClosingAdviceNamesTheStrongRepairOnlyForItemsItCanHelp) {
  const std::string hostsOnly =
      ReportOf(MakeRun("fix", {CheckPass({{4, 1}}), RepairPass({{4, kStateRepairFailed}}), CheckPass({{4, 1}})}));
  // When no remaining item qualifies, the sentence ends right after the count.
  EXPECT_NE(hostsOnly.find("\n1 fault remains.\n"), std::string::npos) << hostsOnly;
  EXPECT_EQ(hostsOnly.find("strong"), std::string::npos) << hostsOnly;
  EXPECT_NE(hostsOnly.find("what to do: edit the hosts file as an administrator"), std::string::npos) << hostsOnly;

  const std::string mixed = ReportOf(MakeRun(
      "fix", {CheckPass({{1, 1}, {3, 4}, {5, 1}}), RepairPass({{1, kStateSound}, {3, kStateSound}, {5, kStateSound}}),
              CheckPass({{1, 1}, {3, 4}, {5, 1}})}));
  const std::string cable = ReportOf(MakeRun("fix", {CheckPass({{0, 2}}), RepairPass({{0, kStateSound}}), CheckPass({{0, 2}})}));
  EXPECT_EQ(cable.find("strong"), std::string::npos) << cable;

  EXPECT_NE(mixed.find("3 faults remain. \"linkmend.exe strong\" resets the IP stack and Winsock as a last resort "
                       "for the IP configuration and DNS.\n"),
            std::string::npos)
      << mixed;
}

// This run has two repair rounds. IP configuration stays at 0x1 after round 1 and is sound after
// round 2, while DHCP is fixed in round 1. The before/after row covers the whole run, and a "round
// 1:" line under it tells what the first round did.
TEST(HumanReport, ASecondRoundShowsTheFirstRoundOfEachItemItConcerned) {
  const std::string report = ReportOf(MakeRun(
      "fix", {CheckPass({{1, 1}, {2, 4}}), RepairPass({{1, kStateSound}, {2, kStateSound}}), CheckPass({{1, 1}}),
              RepairPass({{1, kStateSound}}), CheckPass({})}));
  EXPECT_NE(report.find("linkmend fix: check 7.0 s, repair 1.0 s, check 7.0 s, repair 1.0 s, check 7.0 s\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("  IP configuration  FAULT 0x1     fixed\n"
                        "      - the adapter uses DHCP but has no address, or only a link-local one (169.254.x.x)\n"
                        "      round 1: repair ran, still FAULT 0x1\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("      round 1: repair ran, sound\n"), std::string::npos) << report;
  // DNS had no fault in any round, so it gets no round lines.
  EXPECT_EQ(report.find("  DNS               sound         sound\n      round"), std::string::npos) << report;
  // The verdict mentions the second round before saying no faults remain.
  EXPECT_NE(report.find("a second round ran.\nNo faults remain.\n"), std::string::npos) << report;
}

// An adapter-link fault (id 0) ends a check pass, so every later item reads "not checked" and the
// report says the check stopped there.
TEST(HumanReport, AnAdapterLinkFaultSaysWhatToDoAndThatTheCheckEndedThere) {
  const std::string report = ReportOf(MakeRun("check", {CheckPass({{0, 2}})}));
  EXPECT_NE(report.find("  adapter link      FAULT 0x2\n"), std::string::npos) << report;
  EXPECT_NE(report.find("      what to do: plug the network cable in"), std::string::npos) << report;
  EXPECT_NE(report.find("  web reachability  not checked\n"), std::string::npos) << report;
  EXPECT_NE(report.find("The check ends at an adapter link fault"), std::string::npos) << report;
}

// Each case pairs a whole-machine pass with three expected fragments: the summary line for that
// pass, the row of the item the checks concern, and the closing verdict.
TEST(HumanReport, WholeMachineRepairsReportTheirOutcomeAndTheCheckAfterThem) {
  struct Case {
    report::Run run;
    const char* line;
    const char* row;
    const char* verdict;
  } cases[] = {
      // The module's repair-all pass gives every item nothing to repair and reports success: only
      // the check after it says what is left.
      {MakeRun("repair-all", {CheckPass({{2, 4}}), WholePass(kModeRepairAll, kStateRepairAllSound), CheckPass({{2, 4}})}),
       "  repair-all: every item's repair ran and none reported a failure\n",
       "  DHCP service      FAULT 0x4     repair ran, still FAULT 0x4\n", "\n1 fault remains."},
      {MakeRun("repair-all",
               {CheckPass({{5, 1}}), WholePass(kModeRepairAll, kStateRepairAllFailed, 0x10000), CheckPass({})}),
       "  repair-all: every item's repair ran; at least one reported a failure (last result 0x10000)\n",
       "  browser proxy     FAULT 0x1     fixed\n", "\nNo faults remain.\n"},
      {MakeRun("strong", {CheckPass({{1, 1}}), WholePass(kModeStrongRepair, kStateToolLaunched), CheckPass({{1, 1}})}),
       "  strong repair: netsh.exe was started to reset the IP stack and Winsock\n"
       "      restart Windows to complete the reset\n",
       "  IP configuration  FAULT 0x1     repair ran, still FAULT 0x1\n", "\n1 fault remains.\n"},
      {MakeRun("strong", {CheckPass({{1, 1}}), WholePass(kModeStrongRepair, kStateToolMissing), CheckPass({{1, 1}})}),
       "  strong repair: netsh.exe was not found: nothing was reset\n",
       "  IP configuration  FAULT 0x1     not repaired, FAULT 0x1\n", "\n1 fault remains."},
      {MakeRun("strong", {CheckPass({}), WholePass(kModeStrongRepair, 0)}), "  strong repair: sent no result\n",
       "  hosts file        sound         sound\n", "A pass did not end normally"},
  };
  // A strong pass whose tool was missing gives "not repaired" instead of "repair ran". A pass that
  // sent state 0 makes the verdict say a pass did not end normally.
  for (const Case& c : cases) {
    const std::string report = ReportOf(c.run);
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
    EXPECT_NE(report.find(c.row), std::string::npos) << report;
    EXPECT_NE(report.find(c.verdict), std::string::npos) << report;
  }
}

// 12050 ms shows as 12.0 s, not 12.1 s. PassName falls back to "mode N" for a number it has no
// name for, as with 3.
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
