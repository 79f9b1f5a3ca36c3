/*
 * Builds the plain-text report a person reads after a linkmend run. HumanReport writes a header
 * naming each pass and its time. When the run held a check pass, it adds one row per item with the
 * check result, the after-repair verdict, bit meanings, earlier rounds, repair notes and advice.
 * Lines follow for the repair-all and strong passes that ran, and last comes a verdict that counts
 * the remaining faults and suggests the next command. Every line comes from the Run and RunSummary
 * passed in; nothing here runs a check or repair.
 */
#include "report/human_report.h"

#include <cstdio>

#include "linkmend/linkmend.h"
#include "report/fault_meanings.h"

namespace QV {
namespace report {
namespace {

// Widths of the first two table columns, in characters; Padded widens each cell to its width.
const int kNameColumn = 18;
const int kResultColumn = 14;

std::string Hex(uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(word));
  return text;
}

std::string Padded(const std::string& text, int width) {
  std::string padded = text;
  // A cell already as wide as its column gets one space instead, so neighbouring cells never
  // touch. "IP configuration" (16 characters) becomes 18 wide, while a 20-character name becomes
  // 21.
  if (static_cast<int>(padded.size()) < width) padded.append(static_cast<size_t>(width) - padded.size(), ' ');
  else padded += ' ';
  return padded;
}

bool RunHasMode(const Run& run, int32_t mode) {
  for (const PassRun& pass : run.passes) {
    if (pass.mode == mode) return true;
  }
  return false;
}

std::string CheckText(const CheckOutcome& outcome) {
  if (!outcome.known) return "not checked";
  return outcome.fault == 0 ? "sound" : "FAULT " + Hex(outcome.fault);
}

// Where the item stands after a repair, in words only a check after it can justify.
std::string VerdictText(const ItemSummary& item) {
  switch (item.verdict) {
    case ItemVerdict::kNotChecked: return "not checked";
    case ItemVerdict::kSound: return "sound";
    case ItemVerdict::kFault: return "FAULT " + Hex(item.latestFault);
    case ItemVerdict::kFixed: return "fixed";
    case ItemVerdict::kStillFaulty: return "repair ran, still FAULT " + Hex(item.latestFault);
    case ItemVerdict::kNotRepaired: return "not repaired, FAULT " + Hex(item.latestFault);
    case ItemVerdict::kUnconfirmed: return "repair ran, not checked again";
  }
  // Reached only for a verdict value outside the cases above.
  return "?";
}

// One earlier round of several, for an item that round concerned.
std::string RoundText(const ItemRound& round) {
  // A round with no check after it can only say whether the repair ran.
  if (!round.after.known) return round.ran ? "repair ran, not checked again" : "not checked";
  if (round.after.fault == 0) return round.ran ? "repair ran, sound" : "sound";
  return (round.ran ? "repair ran, still FAULT " : "not repaired, FAULT ") + Hex(round.after.fault);
}

bool ItemHadFault(const ItemSummary& item) {
  if (item.check.known && item.check.fault != 0) return true;
  for (const ItemRound& round : item.rounds) {
    if (round.after.known && round.after.fault != 0) return true;
  }
  return false;
}

void AppendMeanings(const std::vector<std::string>& meanings, const std::string& lead, std::string* out) {
  for (const std::string& meaning : meanings) *out += "      " + lead + meaning + "\n";
}

void AppendRow(const std::string& first, const std::string& second, const std::string& third, std::string* out) {
  // Trailing spaces are trimmed, so a row whose last cell is empty, as in a report without repair,
  // ends at its text.
  std::string row = "  " + Padded(first, kNameColumn) + Padded(second, kResultColumn) + third;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  *out += row + "\n";
}

void AppendItems(const RunSummary& summary, std::string* out) {
  // Any repair round switches the table to before and after columns.
  const bool repaired = summary.rounds > 0;
  if (repaired) {
    AppendRow("item", "before", "after", out);
  } else {
    AppendRow("item", "check", "", out);
  }
  for (const ItemSummary& item : summary.items) {
    AppendRow(ItemName(item.id), CheckText(item.check), repaired ? VerdictText(item) : "", out);
    if (item.check.known) AppendMeanings(CheckFaultMeanings(item.id, item.check.fault), "- ", out);
    // Rounds are listed only when two or more ran and the item was faulty at some point; the last
    // round is left out because the after column already shows it.
    if (summary.rounds > 1 && ItemHadFault(item)) {
      for (size_t round = 0; round + 1 < item.rounds.size(); ++round) {
        *out += "      round " + std::to_string(round + 1) + ": " + RoundText(item.rounds[round]) + "\n";
      }
    }
    bool didNotStart = false;
    bool failed = false;
    // Any round whose repair did not start or failed marks the item, however many rounds ran.
    for (const ItemRound& round : item.rounds) {
      didNotStart = didNotStart || round.result == RepairOutcome::kNotRunning;
      failed = failed || round.result == RepairOutcome::kFailed;
    }
    if (didNotStart) AppendMeanings(RepairResultMeanings(item.id, kRepairResultRestart), "repair: ", out);
    if (failed) *out += "      repair: the item's repair reported a failure\n";
    // After-repair meanings are added only when the fault word changed, since the meanings of an
    // unchanged word already appear under the check.
    if (item.after.known && item.after.fault != 0 && item.after.fault != item.check.fault)
      AppendMeanings(CheckFaultMeanings(item.id, item.after.fault), "after: ", out);
    // Advice is skipped when no fault remains. It is also skipped in a run without repair when the
    // item's own repair is the answer, since the verdict then points to the repair command.
    if (!item.faultRemains || (!repaired && RepairIsTheAnswer(item.id))) continue;
    // For a repair that did not start, RepairAdvice for kRepairResultRestart is tried first, with
    // the check advice as the fallback.
    std::string advice = didNotStart ? RepairAdvice(item.id, kRepairResultRestart) : std::string();
    if (advice.empty()) advice = Advice(item.id, item.latestFault);
    if (!advice.empty()) *out += "      what to do: " + advice + "\n";
  }
}

void AppendWholePass(const char* name, const WholePassOutcome& outcome, std::string* out) {
  std::string text;
  if (!outcome.reported) {
    text = "sent no result";
  } else {
    switch (outcome.state) {
      case kStateRepairAllSound: text = "every item's repair ran and none reported a failure"; break;
      case kStateRepairAllFailed:
        text = "every item's repair ran; at least one reported a failure (last result " +
               Hex(static_cast<uint32_t>(outcome.code)) + ")";
        break;
      case kStateToolLaunched:
        // The embedded newline and indent put the restart hint on its own line, aligned with the
        // meaning lines.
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

// "the adapter link", "the IP configuration and DNS", "the adapter link, DHCP service and DNS".
std::string NameList(const std::vector<int32_t>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    // For ids 0 and 1 this gives "the adapter link and IP configuration": the last pair is joined
    // by "and", earlier ones by commas.
    if (i > 0) text += i + 1 == ids.size() ? " and " : ", ";
    text += ItemName(ids[i]);
  }
  return "the " + text;
}

void AppendVerdict(const RunSummary& summary, std::string* out) {
  const bool repaired = summary.rounds > 0;
  if (summary.incomplete) *out += "A pass did not end normally: these results are incomplete.\n";
  // items[0] is read unguarded, so the summary must hold at least the first item; the link's
  // latest result is the after check when there is one.
  const ItemSummary& link = summary.items[0];
  const CheckOutcome& linkLatest = link.after.known ? link.after : link.check;
  if (linkLatest.known && linkLatest.fault != 0)
    *out += "The check ends at an adapter link fault: the items after it were not checked.\n";
  if (summary.rounds > 1)
    *out += "The first repair round changed what the check found and left faults: a second round ran.\n";
  if (summary.faultsRemaining == 0) {
    *out += repaired ? "No faults remain.\n" : "No faults found.\n";
    return;
  }
  if (!repaired) {
    *out += Plural(summary.faultsRemaining, "fault", "faults") +
            " found. \"linkmend.exe fix\" repairs what it can and checks again.\n";
    return;
  }
  std::string verdict = Plural(summary.faultsRemaining, "fault remains", "faults remain") + ".";
  std::vector<int32_t> strongCanHelp;
  for (const ItemSummary& item : summary.items) {
    if (item.faultRemains && StrongRepairHelps(item.id, item.latestFault)) strongCanHelp.push_back(item.id);
  }
  // The strong repair is suggested only for items it helps and only when it has not already run.
  if (!strongCanHelp.empty() && !summary.strongRepair.ran) {
    verdict += " \"linkmend.exe strong\" resets the IP stack and Winsock as a last resort for " +
               NameList(strongCanHelp) + ".";
  }
  *out += verdict + "\n";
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
  // Tenths are truncated, not rounded: 1999 ms reads "1.9 s" and 50 ms reads "0.0 s".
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
  // The item table appears only when the run held a check pass; the verdict follows in every case.
  if (RunHasMode(run, kModeCheck)) {
    AppendItems(summary, &out);
    out += "\n";
  }
  if (summary.repairAll.ran || summary.strongRepair.ran) {
    if (summary.repairAll.ran) AppendWholePass("repair-all", summary.repairAll, &out);
    if (summary.strongRepair.ran) AppendWholePass("strong repair", summary.strongRepair, &out);
    out += "\n";
  }
  AppendVerdict(summary, &out);
  return out;
}

}  // namespace report
}  // namespace QV
