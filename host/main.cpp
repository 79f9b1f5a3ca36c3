// linkmend.exe: loads Linkmend.dll from its own directory, drives it only through its public
// interface and tells a person what it found: live progress while a pass runs, each item's
// result in words, before and after a repair, and an exit status for scripts.
//
//   linkmend.exe check | fix | repair | repair-all | strong | undo | history | --mode 0|2|4|5
//                [--json] [--yes] [--log-level N] [--records]
//   linkmend.exe --help | --version
//
// Every command that repairs checks again afterwards, and only that check says what is fixed.
// Every repairing pass is journaled under the common application data folder
// ("Linkmend\journal"); "undo" puts back what the latest run changed and checks again.
//
// Exit status: 0 nothing wrong after the last check, 1 faults remain (or a pass did not end, or
// undo left a conflict), 2 usage errors, a refused strong repair or undo, a journal that cannot be
// read, or a DLL that cannot be loaded.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "console.h"
#include "file_version.h"
#include "linkmend_version.h"
#include "journal/journal_report.h"
#include "journal/journal_store.h"
#include "journal/pass_journal.h"
#include "journal/undo.h"
#include "log_config_file.h"
#include "module_session.h"
#include "options.h"
#include "report/human_report.h"
#include "report/json_report.h"
#include "report/run_summary.h"
#include "text_conversion.h"
#include "win_handles.h"

namespace linkmend_host {
namespace {

const char kStrongWarning[] =
    "The strong repair resets the IP stack and the Winsock catalogue with netsh.exe\n"
    "and hands the network adapter back to automatic addressing and DNS.\n"
    "This can break VPN clients and virtual network adapters, and Windows may need\n"
    "a restart.\n";

OutputStream g_stderr;

void Error(const std::string& message) { Write(g_stderr, "linkmend.exe: " + message + "\n"); }

std::wstring ExecutablePath() {
  wchar_t path[MAX_PATH] = {0};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(path, length);
}

std::wstring DirectoryPart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FileNamePart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A step that changes the machine goes ahead only when --yes was given or a person at the
// terminal says so.
bool Confirm(const Options& options, const std::string& what, const std::string& question) {
  if (options.yes) return true;
  if (!InputIsTerminal()) {
    Error(what + " refused: no terminal to confirm it from; add --yes to run it anyway");
    return false;
  }
  Write(g_stderr, question);
  std::string answer;
  if (ReadLine(&answer) && (answer == "y" || answer == "Y" || answer == "yes" || answer == "YES")) return true;
  Error(what + " cancelled");
  return false;
}

bool ConfirmStrongRepair(const Options& options) {
  Write(g_stderr, kStrongWarning);
  return Confirm(options, "strong repair", "Reset the IP stack and Winsock now? [y/N] ");
}

// "history": the runs of the journal.
int ShowHistory(const Options& options, QV::journal::JournalStore& store, const OutputStream& out) {
  if (options.json) {
    Json::Value document = QV::journal::HistoryJson(store);
    document["command"] = "history";
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    Write(out, Json::writeString(writer, document) + "\n");
  } else {
    Write(out, QV::journal::HistoryText(store));
  }
  return 0;
}

// "undo", before its check: shows what it will put back, asks, and puts it back. False when
// there is nothing to undo, the journal cannot be read or the person says no.
bool UndoLatestRun(const Options& options, QV::journal::JournalStore& store, const OutputStream& notes,
                   QV::journal::UndoPlan* plan, QV::journal::UndoResult* result) {
  std::string message;
  if (QV::journal::PlanUndo(store, plan, &message) != QV::journal::PlanOutcome::kReady) {
    Error("undo refused: " + message);
    return false;
  }
  Write(notes, QV::journal::UndoPlanText(*plan));
  bool restores = false;
  for (const QV::journal::UndoStep& step : plan->steps) restores |= step.action == QV::journal::UndoAction::kRestore;
  if (restores && !Confirm(options, "undo", "Put these places back now? [y/N] ")) return false;
  *result = QV::journal::ApplyUndo(store, plan);
  return true;
}

int Main(int argc, char** argv) {
  g_stderr = PrepareOutput(2);
  const OutputStream out = PrepareOutput(1);

  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    Error(error);
    Write(g_stderr, kUsage);
    return QV::report::kExitUsage;
  }
  if (options.help) {
    Write(out, kUsage);
    return QV::report::kExitSound;
  }

  QV::journal::JournalStore journalStore(QV::journal::JournalStore::DefaultFolder());
  if (journalStore.folder().empty() &&
      (options.command == Command::kUndo || options.command == Command::kHistory)) {
    Error("no folder for the journal: neither %ProgramData% nor %ALLUSERSPROFILE% is set");
    return QV::report::kExitUsage;
  }
  if (options.command == Command::kHistory) return ShowHistory(options, journalStore, out);
  const OutputStream& notes = options.json ? g_stderr : out;
  QV::journal::UndoPlan undoPlan;
  QV::journal::UndoResult undoResult;
  if (options.command == Command::kUndo &&
      !UndoLatestRun(options, journalStore, notes, &undoPlan, &undoResult)) {
    return QV::report::kExitUsage;
  }

  const std::wstring exePath = ExecutablePath();
  const std::wstring exeName = FileNamePart(exePath);
  const std::wstring dllPath = DirectoryPart(exePath) + L"Linkmend.dll";
  if (options.version) {
    Write(out, std::string("linkmend.exe ") + LINKMEND_VERSION + "\nLinkmend.dll " + FileVersionText(dllPath) + " (" +
                   Utf8FromWide(dllPath) + ")\n");
    return QV::report::kExitSound;
  }

  // "--mode 5" is the strong repair and asks as "strong" does.
  if (QV::driver::EffectiveCommand(options.request()) == Command::kStrong && !ConfirmStrongRepair(options))
    return QV::report::kExitUsage;

  // The logger reads its configuration once, at the module's first log statement: the entry
  // goes in before the DLL is loaded.
  LogLevelRun logRun(options.json ? g_stderr : out, g_stderr);
  if (!logRun.Begin(exeName, options.hasLogLevel, options.logLevel)) return QV::report::kExitUsage;

  // Progress goes where the report goes, or to stderr when stdout carries the JSON document.
  // With --records the record lines are the progress.
  const OutputStream& progressStream = options.json ? g_stderr : out;
  ProgressDisplay display(options.records ? nullptr : &progressStream);
  QV::report::Run run;
  std::vector<QV::journal::JournalEntry> journalRuns;
  {
    EventPassWaiting waiting;
    ProgressObserver observer(&display, options.records ? &progressStream : nullptr, GetTickCount());
    // Each repairing pass is journaled: every declared place read before it and after it.
    QV::journal::PassJournal journal(journalStore, QV::driver::CommandTitle(options.request()), &observer);
    QV::driver::CommandDriver driver(waiting, &journal);
    LoadedModule loaded;
    if (!loaded.Load(dllPath, &error)) {
      Error(error);
      return QV::report::kExitUsage;
    }
    QV::ILinkmendModule* module = loaded.module();
    module->Initialize();
    module->SetCallback(&driver);
    driver.Run(options.request(), module, &run);
    display.Finish();
    loaded.Unload();  // the driver outlives the module's final Release
    journalRuns = journal.runs();
    for (const std::string& failure : journal.errors()) Error("journal: " + failure);
  }

  const QV::report::RunSummary summary = QV::report::Summarize(run);
  int exitCode = summary.exitCode;
  if (options.command == Command::kUndo &&
      (!undoResult.conflicts.empty() || !undoResult.failed.empty() || !undoResult.journalError.empty())) {
    exitCode = 1;
  }
  if (options.json) {
    Json::Value document = QV::report::JsonReportValue(run, summary);
    if (options.command == Command::kUndo) {
      document["undo"] = QV::journal::UndoJson(undoPlan, undoResult);
    } else {
      document["changes"] = QV::journal::ChangesJson(journalRuns);
      document["not_undoable"] = QV::journal::LastingJson(journalRuns);
    }
    document["exit_code"] = exitCode;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    Write(out, Json::writeString(writer, document) + "\n");
  } else if (options.command == Command::kUndo) {
    Write(out, QV::journal::UndoResultText(undoResult) + "\n" + QV::report::HumanReport(run, summary));
  } else {
    Write(out, QV::report::HumanReport(run, summary));
    const std::string changes = QV::journal::ChangesText(journalStore, journalRuns);
    if (!changes.empty()) Write(out, "\n" + changes);
  }

  if (options.hasLogLevel && !logRun.End()) return QV::report::kExitUsage;
  return exitCode;
}

}  // namespace
}  // namespace linkmend_host

int main(int argc, char** argv) {
  try {
    return linkmend_host::Main(argc, argv);
  } catch (...) {
    std::fputs("linkmend.exe: unexpected failure\n", stderr);
    return QV::report::kExitUsage;
  }
}
