/*
 * Tests the progress-line formatters with records built by the fixture's Record helper: the
 * clamped percent, the activity wording, the elapsed-time format and the terminal, padded and
 * plain line styles. Most cases compare whole strings, so a change in bar width, spacing,
 * alignment or wording shows up here.
 */
#include "report/progress_line.h"

#include <gtest/gtest.h>

#include "report/run_fixtures_test.h"

namespace QV {
namespace report {
namespace {

using testing::Record;

// Out-of-range percents are pulled back into the bar: 113 shows 100 and -5 shows 0. Repair-all and
// strong repair records at percent 0 still show 100, while a stopped check at percent 0 stays at
// 0.
TEST(ProgressLine, DisplayPercentIsClampedToTheBar) {
  struct Case {
    RecordCopy record;
    int expected;
  } cases[] = {
      {Record(kKindCheck, kStateSound, 6, 0, 113, true), 100},
      {Record(kKindCheck, kStateCheckStarted, 2, 0, 40), 40},
      {Record(kKindRepair, kStateSound, 4, 1, -5), 0},
      {Record(kKindRepairAll, kStateRepairAllSound, 7, 0, 0), 100},
      {Record(kKindStrongRepair, kStateToolLaunched, 7, 0, 0), 100},
      {Record(kKindCheckStopped, kStateStopped, 7, 0, 0), 0},
  };
  // Streaming the activity text into the failure message shows which case failed.
  for (const Case& c : cases) EXPECT_EQ(DisplayPercent(c.record), c.expected) << ActivityText(c.record);
}

// The last case uses state 9, which no wording covers; the expected text falls back to the item
// name and the raw kind and state numbers.
TEST(ProgressLine, ActivitySaysWhatTheRecordMeans) {
  struct Case {
    RecordCopy record;
    const char* expected;
  } cases[] = {
      {Record(kKindCheck, kStateCheckStarted, 3), "checking DNS"},
      {Record(kKindCheck, kStateSound, 3), "DNS: sound"},
      {Record(kKindCheck, kStateFault, 3, 4), "DNS: FAULT 0x4"},
      {Record(kKindRepair, kStateRepairStarted, 4, 1), "repairing hosts file"},
      {Record(kKindRepair, kStateSound, 4, 1), "hosts file: repair ran"},
      {Record(kKindRepair, kStateRepairFailed, 4, 1), "hosts file: repair failed"},
      {Record(kKindCheckStopped, kStateStopped, 7), "check stopped"},
      {Record(kKindRepairAll, kStateRepairAllFailed, 7, 1), "repair-all: some repairs failed"},
      {Record(kKindStrongRepair, kStateToolMissing, 7), "strong repair: netsh.exe not found"},
      {Record(kKindCheck, 9, 1), "IP configuration: record kind 0 state 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ActivityText(c.record), c.expected);
}

TEST(ProgressLine, ElapsedTimeInMinutesAndSeconds) {
  EXPECT_EQ(ElapsedText(0), "0:00");
  EXPECT_EQ(ElapsedText(999), "0:00");
  EXPECT_EQ(ElapsedText(61000), "1:01");
  EXPECT_EQ(ElapsedText(3600000), "60:00");
  // 0xFFFFFFFF ms is 4294967 whole seconds, which is 71582 minutes and 47 seconds, so minutes are
  // neither wrapped at 60 nor capped in width.
  EXPECT_EQ(ElapsedText(0xFFFFFFFFu), "71582:47");
}

TEST(ProgressLine, TerminalLineOverwritesItselfWithABarOfTheClampedPercent) {
  // The bar has 20 cells: 100% fills all of them and 40% fills 8 (40 * 20 / 100). The percent is
  // right-aligned in three columns.
  const std::string line = TerminalProgressLine(Record(kKindCheck, kStateSound, 6, 0, 113, true), 7400);
  EXPECT_EQ(line, "\r[####################] 100%  web reachability: sound  0:07\x1b[K");
  const std::string part = TerminalProgressLine(Record(kKindCheck, kStateCheckStarted, 2, 0, 40), 0);
  EXPECT_EQ(part, "\r[########            ]  40%  checking DHCP service  0:00\x1b[K");
  EXPECT_EQ(TerminalProgressClear(), "\r\x1b[K");
}

TEST(ProgressLine, PaddedLineCoversTheWholeWidthWithoutEscapeSequences) {
  const std::string line = PaddedProgressLine(Record(kKindCheck, kStateCheckStarted, 2, 0, 40), 0, 60);
  // After the carriage return the text is 56 characters; width 60 pads to 59 columns, hence 3
  // blanks.
  EXPECT_EQ(line, "\r[########            ]  40%  checking DHCP service  0:00" + std::string(3, ' '));
  // Too narrow a console: the line is cut rather than wrapped onto a second line.
  const std::string cut = PaddedProgressLine(Record(kKindCheck, kStateSound, 6, 0, 113, true), 7400, 11);
  // Width 11 leaves 10 columns, so only the bracket and nine bar cells remain.
  EXPECT_EQ(cut, "\r[#########");
  EXPECT_EQ(PaddedProgressClear(5), "\r    \r");
  // Width 0 yields no blanks at all, only the two carriage returns.
  EXPECT_EQ(PaddedProgressClear(0), "\r\r");
}

TEST(ProgressLine, PlainLinesHoldNoControlCharacters) {
  const RecordCopy records[] = {
      Record(kKindCheck, kStateFault, 4, 1, 80),
      Record(kKindCheck, kStateSound, 6, 0, 113, true),
      Record(kKindStrongRepair, kStateToolLaunched, 7),
  };
  for (const RecordCopy& record : records) {
    const std::string line = PlainProgressLine(record, 65000);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    // Every character but the final line break must be at least 0x20, which rules out the carriage
    // return and escape character the terminal styles use.
    for (size_t i = 0; i + 1 < line.size(); ++i) EXPECT_GE(static_cast<unsigned char>(line[i]), 0x20) << line;
  }
  // 65000 ms prints as 1:05, and the percent is padded to three columns inside the brackets.
  EXPECT_EQ(PlainProgressLine(Record(kKindCheck, kStateFault, 4, 1, 80), 65000), "[ 80%] 1:05 hosts file: FAULT 0x1\n");
}

}  // namespace
}  // namespace report
}  // namespace QV
