// linkmend-sim: replays a customer's machine described by a scenario file on the simulated
// machine, natively. The module's own code runs through its public interface, exactly as a host
// drives it, on the virtual clock; the report is the console host's, followed by what the passes
// changed on the machine.
//
//   linkmend-sim [--json] [--dns-list FILE] SCENARIO.json check | fix | repair | repair-all | strong
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "driver/command.h"
#include "linkmend/linkmend.h"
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

constexpr int kExitUsage = QV::report::kExitUsage;

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "linkmend-sim: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: linkmend-sim [--json] [--yes] [--dns-list FILE] SCENARIO.json check | fix | repair | repair-all | strong\n");
  return kExitUsage;
}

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
  std::string dnsList = LINKMEND_SIM_DNS_LIST;
  std::string scenarioPath;
  QV::driver::CommandRequest request;
};

int Main(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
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
  if (positional.size() != 2) return Usage("");
  options.scenarioPath = positional[0];
  if (!QV::driver::CommandFromWord(positional[1], &options.request.command)) {
    return Usage("unknown command " + positional[1]);
  }

  std::string json;
  if (!ReadFile(options.scenarioPath, &json)) return Usage("cannot read the scenario " + options.scenarioPath);
  Scenario scenario;
  std::string error;
  if (!ReadScenario(json, &scenario, &error)) {
    std::fprintf(stderr, "linkmend-sim: %s: %s\n", options.scenarioPath.c_str(), error.c_str());
    return kExitUsage;
  }
  std::string dnsList;
  if (scenario.suspiciousDnsList && !ReadFile(options.dnsList, &dnsList)) {
    return Usage("cannot read the suspicious DNS server list " + options.dnsList);
  }

  QV::report::Run run;
  MachineChanges changes;
  {
    os::sim::ScopedMachineForTesting current(os::sim::ClockMode::kVirtual);
    BuildMachine(scenario, dnsList, &current.machine());
    RunCommand(options.request, &run);
    os::sim::SimMachine asBuilt(os::sim::ClockMode::kVirtual);
    BuildMachine(scenario, dnsList, &asBuilt);
    changes = CollectChanges(scenario, asBuilt, current.machine());
  }

  const QV::report::RunSummary summary = QV::report::Summarize(run);
  if (options.json) {
    Json::Value document = QV::report::JsonReportValue(run, summary);
    document["scenario"] = options.scenarioPath;
    document["changes"] = ChangesJson(changes);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    std::cout << Json::writeString(writer, document) << "\n";
  } else {
    std::cout << QV::report::HumanReport(run, summary) << "\n" << ChangesText(changes);
  }
  std::cout.flush();
  return summary.exitCode;
}

}  // namespace
}  // namespace linkmend_sim

int main(int argc, char** argv) { return linkmend_sim::Main(argc, argv); }
