/*
 * Renders one progress record as a line of text in three styles. The terminal style returns the
 * cursor and erases the rest of the line with an ANSI sequence. The padded style overwrites the
 * previous line with spaces up to a given width, and the plain style ends each line in a newline.
 * All three share the clamped percent, the activity words and the minutes:seconds clock, and the
 * clear functions undo the first two styles.
 */
#include "report/progress_line.h"

#include <cstdio>

#include "report/fault_meanings.h"

namespace QV {
namespace report {
namespace {

const int kBarWidth = 20;

// The cast to unsigned prints a word with the top bit set, such as 0x80000002, as that hex word
// rather than as a negative number.
std::string Hex(int32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(word));
  return text;
}

}  // namespace

// Whole-machine passes always show 100. Other records are clamped to 0..100, so -5 shows 0 and 130
// shows 100.
int DisplayPercent(const RecordCopy& record) {
  if (record.result.kind == kKindRepairAll || record.result.kind == kKindStrongRepair) return 100;
  const int32_t percent = record.progress.percent;
  return percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int>(percent);
}

std::string ActivityText(const RecordCopy& record) {
  const ResultInfo& r = record.result;
  const std::string item = ItemName(r.itemId);
  switch (r.kind) {
    case kKindCheck:
      if (r.state == kStateCheckStarted) return "checking " + item;
      if (r.state == kStateSound) return item + ": sound";
      if (r.state == kStateFault) return item + ": FAULT " + Hex(r.code);
      break;
    case kKindRepair:
      if (r.state == kStateRepairStarted) return "repairing " + item;
      if (r.state == kStateSound) return item + ": repair ran";
      if (r.state == kStateRepairFailed) return item + ": repair failed";
      if (r.state == kStateRepairNeedsRestart) return item + ": service not running after the repair";
      break;
    case kKindCheckStopped:
      return "check stopped";
    case kKindRepairStopped:
      return "repair stopped";
    case kKindRepairAll:
      if (r.state == kStateRepairAllSound) return "repair-all: every repair succeeded";
      if (r.state == kStateRepairAllFailed) return "repair-all: some repairs failed";
      break;
    case kKindStrongRepair:
      if (r.state == kStateToolLaunched) return "strong repair: launched";
      if (r.state == kStateToolMissing) return "strong repair: netsh.exe not found";
      break;
    default:
      break;
  }
  // Any kind or state not handled above falls through to this text with its raw numbers, so an
  // unexpected record still prints.
  char text[64];
  std::snprintf(text, sizeof text, "record kind %d state %d", static_cast<int>(r.kind), static_cast<int>(r.state));
  return item + ": " + text;
}

// Minutes are not capped: 65432 ms gives 65 s, printed "1:05", and 3600000 ms gives "60:00".
std::string ElapsedText(uint32_t elapsedMs) {
  const unsigned seconds = elapsedMs / 1000;
  char text[24];
  std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
  return text;
}

namespace {

// "[####    ]  40%  checking DHCP service  0:05"
std::string ProgressText(const RecordCopy& record, uint32_t elapsedMs) {
  const int percent = DisplayPercent(record);
  // Integer division rounds down: 40% fills 8 of the 20 cells and 99% fills 19.
  const int filled = percent * kBarWidth / 100;
  std::string line = "[";
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(kBarWidth - filled), ' ');
  char number[16];
  std::snprintf(number, sizeof number, "] %3d%%  ", percent);
  line += number;
  line += ActivityText(record);
  line += "  ";
  line += ElapsedText(elapsedMs);
  return line;
}

// One less than the width, so the text stops short of the last column; a width of 0 or 1 gives no
// columns at all.
size_t Columns(size_t width) { return width > 1 ? width - 1 : 0; }

}  // namespace

std::string TerminalProgressLine(const RecordCopy& record, uint32_t elapsedMs) {
  return "\r" + ProgressText(record, elapsedMs) + "\x1b[K";
}

std::string TerminalProgressClear() { return "\r\x1b[K"; }

std::string PaddedProgressLine(const RecordCopy& record, uint32_t elapsedMs, size_t width) {
  std::string text = ProgressText(record, elapsedMs);
  // A long line is cut short, then a short one is padded with spaces, so any longer earlier line
  // behind the carriage return is fully overwritten.
  if (text.size() > Columns(width)) text.resize(Columns(width));
  text.append(Columns(width) - text.size(), ' ');
  return "\r" + text;
}

// Blanks the same number of columns, then returns the cursor to the start of the line.
std::string PaddedProgressClear(size_t width) { return "\r" + std::string(Columns(width), ' ') + "\r"; }

std::string PlainProgressLine(const RecordCopy& record, uint32_t elapsedMs) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "[%3d%%] ", DisplayPercent(record));
  return prefix + ElapsedText(elapsedMs) + " " + ActivityText(record) + "\n";
}

}  // namespace report
}  // namespace QV
