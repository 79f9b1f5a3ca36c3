#include "report/human_report.h"

#include <cstdio>

#include "linkmend/linkmend.h"
#include "report/fault_meanings.h"

namespace QV {
namespace report {
namespace {

const int kNameColumn = 18;
const int kResultColumn = 14;

std::string Hex(uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(word));
  return text;
}

std::string Padded(const std::string& text, int width) {
  std::string padded = text;
  if (static_cast<int>(padded.size()) < width) padded.append(static_cast<size_t>(width) - padded.size(), ' ');
  else padded += ' ';
  return padded;
}

std::string CheckText(const CheckOutcome& outcome) {
  if (!outcome.known) return "not checked";
  return outcome.fault == 0 ? "sound" : "FAULT " + Hex(outcome.fault);
}

std::string RepairText(RepairOutcome outcome) {
  switch (outcome) {
    case RepairOutcome::kRepaired: return "repaired";
    case RepairOutcome::kFailed: return "failed";
    case RepairOutcome::kNotRunning: return "not running";
    case RepairOutcome::kNone: break;
  }
  return "-";
}

bool RunHasMode(const Run& run, int32_t mode) {
  for (const PassRun& pass : run.passes) {
    if (pass.mode == mode) return true;
  }
  return false;
}

void AppendMeanings(const std::vector<std::string>& meanings, const std::string& lead, std::string* out) {
  for (const std::string& meaning : meanings) *out += "      " + lead + meaning + "\n";
}

void AppendItems(const Run& run, const RunSummary& summary, std::string* out) {
  const bool repairColumn = RunHasMode(run, kModeRepair);
  const bool afterColumn = summary.checkedAgain;
  std::string heading = "  " + Padded("item", kNameColumn) + Padded(afterColumn ? "before" : "check", kResultColumn);
  if (repairColumn) heading += Padded("repair", kResultColumn);
  if (afterColumn) heading += "after";
  while (!heading.empty() && heading.back() == ' ') heading.pop_back();
  *out += heading + "\n";

  for (const ItemSummary& item : summary.items) {
    std::string row = "  " + Padded(ItemName(item.id), kNameColumn) + Padded(CheckText(item.check), kResultColumn);
    if (repairColumn) row += Padded(RepairText(item.repair), kResultColumn);
    if (afterColumn) row += CheckText(item.after);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    *out += row + "\n";

    if (item.check.known) AppendMeanings(CheckFaultMeanings(item.id, item.check.fault), "- ", out);
    if (item.repair == RepairOutcome::kNotRunning)
      AppendMeanings(RepairResultMeanings(item.id, kRepairResultRestart), "repair: ", out);
    if (item.after.known && item.after.fault != 0 && item.after.fault != item.check.fault)
      AppendMeanings(CheckFaultMeanings(item.id, item.after.fault), "after: ", out);
    if (item.faultRemains) {
      const std::string advice = Advice(item.id, item.after.known ? item.after.fault : item.check.fault);
      if (!advice.empty()) *out += "      what to do: " + advice + "\n";
    }
  }
}

void AppendWholePass(const char* name, const WholePassOutcome& outcome, std::string* out) {
  std::string text;
  if (!outcome.reported) {
    text = "sent no result";
  } else {
    switch (outcome.state) {
      case kStateRepairAllSound: text = "every item's repair succeeded"; break;
      case kStateRepairAllFailed:
        text = "at least one item's repair failed (last result " + Hex(static_cast<uint32_t>(outcome.code)) + ")";
        break;
      case kStateToolLaunched:
        text = "netsh.exe was started to reset the IP stack and Winsock\n      restart Windows to complete the reset";
        break;
      case kStateToolMissing: text = "netsh.exe was not found: nothing was reset"; break;
      default: text = "state " + std::to_string(outcome.state); break;
    }
  }
  *out += std::string("  ") + name + ": " + text + "\n";
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void AppendVerdict(const Run& run, const RunSummary& summary, std::string* out) {
  const bool repaired = RunHasMode(run, kModeRepair) || summary.repairAll.ran || summary.strongRepair.ran;
  if (summary.incomplete) *out += "A pass did not end normally: these results are incomplete.\n";
  const ItemSummary& link = summary.items[0];
  const CheckOutcome& linkLatest = link.after.known ? link.after : link.check;
  if (linkLatest.known && linkLatest.fault != 0)
    *out += "The check ends at an adapter link fault: the items after it were not checked.\n";
  if (summary.faultsRemaining == 0) {
    *out += repaired ? "No faults remain.\n" : "No faults found.\n";
    return;
  }
  if (!repaired) {
    *out += Plural(summary.faultsRemaining, "fault", "faults") +
            " found. \"linkmend.exe fix\" repairs what it can and checks again.\n";
    return;
  }
  *out += Plural(summary.faultsRemaining, "fault remains", "faults remain") +
          ". \"linkmend.exe strong\" resets the IP stack and Winsock as a last resort.\n";
}

}  // namespace

std::string PassName(int32_t mode) {
  switch (mode) {
    case kModeCheck: return "check";
    case kModeRepair: return "repair";
    case kModeRepairAll: return "repair-all";
    case kModeStrongRepair: return "strong repair";
    default: return "mode " + std::to_string(mode);
  }
}

std::string SecondsText(uint32_t elapsedMs) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u s", static_cast<unsigned>(elapsedMs / 1000),
                static_cast<unsigned>(elapsedMs % 1000 / 100));
  return text;
}

std::string HumanReport(const Run& run, const RunSummary& summary) {
  std::string out = "linkmend " + run.command + ":";
  for (size_t i = 0; i < run.passes.size(); ++i) {
    out += i == 0 ? " " : ", ";
    out += PassName(run.passes[i].mode) + " " + SecondsText(run.passes[i].elapsedMs);
  }
  out += "\n\n";
  if (RunHasMode(run, kModeCheck)) {
    AppendItems(run, summary, &out);
    out += "\n";
  }
  if (summary.repairAll.ran || summary.strongRepair.ran) {
    if (summary.repairAll.ran) AppendWholePass("repair-all", summary.repairAll, &out);
    if (summary.strongRepair.ran) AppendWholePass("strong repair", summary.strongRepair, &out);
    out += "\n";
  }
  AppendVerdict(run, summary, &out);
  return out;
}

}  // namespace report
}  // namespace QV
