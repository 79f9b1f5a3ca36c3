// linkmend-sim: replays a customer's machine described by a scenario file on the simulated
// machine, natively. The module's own code runs through its public interface, exactly as a host
// drives it, on the virtual clock; the report is the console host's, followed by what the passes
// changed on the machine. Several commands run one after another on the same machine, each with
// its report; the repairing passes are journaled on the simulated machine as the console host
// journals them, and "undo" puts back what the latest run changed, then checks.
//
//   linkmend-sim [--json] [--yes] [--dns-list FILE] SCENARIO.json COMMAND...
//   COMMAND: check | fix | repair | repair-all | strong | undo | history
//   linkmend-sim --help | --version
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "driver/command.h"
#include "journal/journal_report.h"
#include "journal/journal_store.h"
#include "journal/pass_journal.h"
#include "journal/undo.h"
#include "linkmend/linkmend.h"
#include "linkmend_version.h"
#include "machine_builder.h"
#include "change_report.h"
#include "machine_changes.h"
#include "os/sim/sim_machine.h"
#include "pass_driver.h"
#include "report/human_report.h"
#include "report/json_report.h"
#include "report/run_summary.h"
#include "scenario.h"

namespace linkmend_sim {
namespace {

// Command line mistakes and an unreadable scenario or DNS list file all exit with the report
// module's usage code.
constexpr int kExitUsage = QV::report::kExitUsage;

const char kUsage[] =
    "usage: linkmend-sim [--json] [--yes] [--dns-list FILE] SCENARIO.json COMMAND...\n"
    "  COMMAND: check | fix | repair | repair-all | strong | undo | history\n"
    "       linkmend-sim --help | --version\n";

// Prints the problem, if any, and then the usage text to stderr; Main returns the result directly.
int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "linkmend-sim: %s\n", problem.c_str());
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// Reads the whole file in binary so its bytes reach the machine unaltered. Returns false when the
// file cannot be opened or a read fails hard; an empty file reads as an empty string.
bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  *bytes = content.str();
  return !file.bad();
}

struct Options {
  bool json = false;
  // The build's default path, replaced by --dns-list; Main reads it only when the scenario asks
  // for a suspicious DNS list.
  std::string dnsList = LINKMEND_SIM_DNS_LIST;
  std::string scenarioPath;
  std::vector<QV::driver::CommandRequest> requests;
};

// The journal's folder on the simulated machine.
std::wstring JournalFolder() {
  // Called once the simulated machine is current; when DefaultFolder gives nothing, a fixed folder
  // is used so the store still has somewhere to write.
  const std::wstring folder = QV::journal::JournalStore::DefaultFolder();
  return folder.empty() ? std::wstring(L"C:\\ProgramData\\Linkmend\\journal") : folder;
}

// One command's report and exit status, for people and as JSON.
struct CommandOutcome {
  std::string text;
  Json::Value json;
  int exitCode = 0;
};

// Plans an undo from the journal and applies it, then runs the request's own command so the report
// shows the machine after the undo. Returns false only when no undo could be planned. The
// planner's message then goes to stderr, and Main ends with a usage exit.
bool RunUndo(QV::journal::JournalStore& store, const QV::driver::CommandRequest& request, CommandOutcome* outcome) {
  QV::journal::UndoPlan plan;
  std::string message;
  const QV::journal::PlanOutcome planned = QV::journal::PlanUndo(store, &plan, &message);
  if (planned != QV::journal::PlanOutcome::kReady) {
    std::fprintf(stderr, "linkmend-sim: undo refused: %s\n", message.c_str());
    return false;
  }
  const QV::journal::UndoResult result = QV::journal::ApplyUndo(store, &plan);
  QV::report::Run run;
  RunCommand(request, &run);
  const QV::report::RunSummary summary = QV::report::Summarize(run);
  outcome->text = QV::journal::UndoPlanText(plan) + QV::journal::UndoResultText(result) + "\n" +
                  QV::report::HumanReport(run, summary);
  outcome->json = QV::report::JsonReportValue(run, summary);
  outcome->json["undo"] = QV::journal::UndoJson(plan, result);
  // Conflicts or failed restores make the exit 1 whatever the check found; a journal error only
  // raises a clean 0 to 1 and leaves a worse status as it is.
  outcome->exitCode = !result.conflicts.empty() || !result.failed.empty() ? 1 : summary.exitCode;
  if (!result.journalError.empty() && outcome->exitCode == 0) outcome->exitCode = 1;
  return true;
}

// Runs the command with a PassJournal that records into the store under the command's title, so a
// later "undo" in the same invocation can reverse it. Journal errors go to stderr but leave the
// exit code as the summary sets it.
void RunPasses(QV::journal::JournalStore& store, const QV::driver::CommandRequest& request, CommandOutcome* outcome) {
  QV::journal::PassJournal journal(store, QV::driver::CommandTitle(request), nullptr);
  QV::report::Run run;
  RunCommand(request, &run, &journal);
  for (const std::string& error : journal.errors()) std::fprintf(stderr, "linkmend-sim: journal: %s\n", error.c_str());
  const QV::report::RunSummary summary = QV::report::Summarize(run);
  outcome->text = QV::report::HumanReport(run, summary);
  const std::string changes = QV::journal::ChangesText(store, journal.runs());
  if (!changes.empty()) outcome->text += "\n" + changes;
  outcome->json = QV::report::JsonReportValue(run, summary);
  // The journal fields are added to the JSON only when the journal recorded at least one run.
  if (!journal.runs().empty()) {
    outcome->json["journal_changes"] = QV::journal::ChangesJson(journal.runs());
    outcome->json["not_undoable"] = QV::journal::LastingJson(journal.runs());
  }
  outcome->exitCode = summary.exitCode;
}

int Main(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  // Options and positional words may be mixed in any order; --help and --version answer as soon as
  // they are reached, without reading the scenario.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "help") {
      std::fputs(kUsage, stdout);
      return QV::report::kExitSound;
    } else if (argument == "--version") {
      std::printf("linkmend-sim %s\n", LINKMEND_VERSION);
      return QV::report::kExitSound;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--yes") {
      // The console host asks before a strong repair; nothing real is at stake here.
    } else if (argument == "--dns-list") {
      if (++i == argc) return Usage("--dns-list needs a file");
      options.dnsList = argv[i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Usage("unknown option " + argument);
    } else {
      positional.push_back(argument);
    }
  }
  // The scenario and at least one command are needed. The first positional word is always the
  // scenario, and each later one is a command, run in the given order.
  if (positional.size() < 2) return Usage("");
  options.scenarioPath = positional[0];
  for (std::size_t i = 1; i < positional.size(); ++i) {
    QV::driver::CommandRequest request;
    if (!QV::driver::CommandFromWord(positional[i], &request.command)) return Usage("unknown command " + positional[i]);
    options.requests.push_back(request);
  }

  std::string json;
  std::string error;
  if (!ReadScenarioFile(options.scenarioPath, &json, &error)) {
    std::fprintf(stderr, "linkmend-sim: %s\n", error.c_str());
    return kExitUsage;
  }
  Scenario scenario;
  if (!ReadScenario(json, &scenario, &error)) {
    std::fprintf(stderr, "linkmend-sim: %s: %s\n", options.scenarioPath.c_str(), error.c_str());
    return kExitUsage;
  }
  std::string dnsList;
  // The list file is read only when the scenario asks for it; otherwise dnsList stays empty and
  // BuildMachine installs no list.
  if (scenario.suspiciousDnsList && !ReadFile(options.dnsList, &dnsList)) {
    return Usage("cannot read the suspicious DNS server list " + options.dnsList);
  }

  std::vector<CommandOutcome> outcomes;
  MachineChanges changes;
  {
    // Until the closing brace, this virtual-clock machine is the current machine. The journal
    // store and all commands share it, so each command sees what the earlier ones changed.
    os::sim::ScopedMachineForTesting current(os::sim::ClockMode::kVirtual);
    BuildMachine(scenario, dnsList, &current.machine());
    QV::journal::JournalStore store(JournalFolder());
    for (const QV::driver::CommandRequest& request : options.requests) {
      CommandOutcome outcome;
      if (request.command == QV::driver::Command::kUndo) {
        // A refused undo ends the invocation at once with no report printed, even for commands
        // that already ran.
        if (!RunUndo(store, request, &outcome)) return kExitUsage;
      } else if (request.command == QV::driver::Command::kHistory) {
        outcome.text = QV::journal::HistoryText(store);
        outcome.json = QV::journal::HistoryJson(store);
        outcome.json["command"] = "history";
      } else {
        RunPasses(store, request, &outcome);
      }
      outcomes.push_back(std::move(outcome));
    }
    // A second, independent machine built from the same scenario and list stands for the state
    // before any command, because the current machine has been changed in place.
    os::sim::SimMachine asBuilt(os::sim::ClockMode::kVirtual);
    BuildMachine(scenario, dnsList, &asBuilt);
    // The changes cover all commands of the invocation together, not each one separately.
    changes = CollectChanges(scenario, asBuilt, current.machine());
  }

  if (options.json) {
    Json::Value document;
    // A single command's JSON becomes the document itself, while several are wrapped in a
    // "commands" array; either way the scenario path and the machine changes are added at the top
    // level.
    if (outcomes.size() == 1) {
      document = outcomes.front().json;
    } else {
      document["commands"] = Json::Value(Json::arrayValue);
      for (const CommandOutcome& outcome : outcomes) document["commands"].append(outcome.json);
    }
    document["scenario"] = options.scenarioPath;
    document["changes"] = ChangesJson(changes);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    std::cout << Json::writeString(writer, document) << "\n";
  } else {
    for (const CommandOutcome& outcome : outcomes) std::cout << outcome.text << "\n";
    std::cout << ChangesText(changes);
  }
  std::cout.flush();
  // Only the last command's status is returned; outcomes is not empty here, since at least one
  // command is required and a refused undo returns earlier.
  return outcomes.back().exitCode;
}

}  // namespace
}  // namespace linkmend_sim

int main(int argc, char** argv) { return linkmend_sim::Main(argc, argv); }
