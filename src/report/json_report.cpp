#include "report/json_report.h"

#include <json/json.h>

#include "report/fault_meanings.h"

namespace QV {
namespace report {
namespace {

Json::Value RecordValue(const RecordCopy& record) {
  Json::Value value(Json::objectValue);
  value["last"] = record.progress.last;
  value["percent"] = record.progress.percent;
  value["pace"] = record.progress.pace;
  value["kind"] = record.result.kind;
  value["state"] = record.result.state;
  value["item_id"] = record.result.itemId;
  value["code"] = record.result.code;
  value["flags"] = record.result.flags;
  value["tally"] = record.result.tally;
  value["extra"] = record.result.extra;
  return value;
}

// null for an item the pass did not reach (a fault of the adapter link item ends a check pass).
Json::Value CheckValue(int32_t itemId, const CheckOutcome& outcome) {
  if (!outcome.known) return Json::Value(Json::nullValue);
  Json::Value value(Json::objectValue);
  value["fault"] = Json::UInt(outcome.fault);
  Json::Value meanings(Json::arrayValue);
  for (const std::string& meaning : CheckFaultMeanings(itemId, outcome.fault)) meanings.append(meaning);
  value["meanings"] = meanings;
  return value;
}

const char* ResultKey(RepairOutcome outcome) {
  switch (outcome) {
    case RepairOutcome::kRepaired: return "reported-success";
    case RepairOutcome::kFailed: return "reported-failure";
    case RepairOutcome::kNotRunning: return "service-not-running";
    case RepairOutcome::kNone: break;
  }
  return nullptr;
}

// {"ran", "result", "state"}: whether the item's repair ran, what its repair record said (null
// when no record speaks for the item alone), and where the item stands by the last check.
Json::Value RepairValue(bool ran, RepairOutcome result) {
  Json::Value value(Json::objectValue);
  value["ran"] = ran;
  const char* key = ResultKey(result);
  value["result"] = key != nullptr ? Json::Value(key) : Json::Value(Json::nullValue);
  return value;
}

// The commands that repair and check again.
bool CommandRepairs(const std::string& command) {
  static const char* const kRepairing[] = {"fix", "repair", "repair-all", "strong", "--mode 2", "--mode 4", "--mode 5"};
  for (const char* name : kRepairing) {
    if (command == name) return true;
  }
  return false;
}

}  // namespace

Json::Value JsonReportValue(const Run& run, const RunSummary& summary) {
  Json::Value document(Json::objectValue);
  document["command"] = run.command;

  Json::Value passes(Json::arrayValue);
  for (const PassRun& pass : run.passes) {
    Json::Value value(Json::objectValue);
    value["mode"] = pass.mode;
    value["elapsed_ms"] = Json::UInt(pass.elapsedMs);
    Json::Value records(Json::arrayValue);
    for (const RecordCopy& record : pass.records) records.append(RecordValue(record));
    value["records"] = records;
    passes.append(value);
  }
  document["passes"] = passes;

  // A repairing command always shows where each item stands afterwards; when the first check found
  // nothing, no repair ran and the state after is the state before.
  const bool showAfter = CommandRepairs(run.command);
  Json::Value items(Json::arrayValue);
  for (const ItemSummary& item : summary.items) {
    Json::Value value(Json::objectValue);
    value["id"] = item.id;
    value["name"] = ItemName(item.id);
    value["check"] = CheckValue(item.id, item.check);
    if (showAfter) {
      value["after"] = CheckValue(item.id, summary.checkedAgain ? item.after : item.check);
      Json::Value repair = RepairValue(item.repairRan, item.repair);
      repair["state"] = VerdictKey(item.verdict);
      value["repair"] = repair;
      Json::Value rounds(Json::arrayValue);
      for (const ItemRound& round : item.rounds) {
        Json::Value roundValue = RepairValue(round.ran, round.result);
        roundValue["after"] = CheckValue(item.id, round.after);
        rounds.append(roundValue);
      }
      value["rounds"] = rounds;
    }
    items.append(value);
  }
  document["items"] = items;
  document["rounds"] = summary.rounds;
  document["faults_remaining"] = summary.faultsRemaining;
  document["exit_code"] = summary.exitCode;
  return document;
}

std::string JsonReport(const Run& run, const RunSummary& summary) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  return Json::writeString(builder, JsonReportValue(run, summary)) + "\n";
}

}  // namespace report
}  // namespace QV
