// linkmend.exe: loads Linkmend.dll from its own directory, drives it only through its public
// interface and tells a person what it found: live progress while a pass runs, each item's
// result in words, before and after a repair, and an exit status for scripts.
//
//   linkmend.exe check | fix | repair | repair-all | strong | --mode 0|2|4|5
//                [--json] [--yes] [--log-level N] [--records]
//   linkmend.exe --help | --version
//
// Every command that repairs checks again afterwards, and only that check says what is fixed.
// Exit status: 0 nothing wrong after the last check, 1 faults remain (or a pass did not end),
// 2 usage errors, a refused strong repair, or a DLL that cannot be loaded.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "console.h"
#include "file_version.h"
#include "linkmend_version.h"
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

// The strong repair goes ahead only when --yes was given or a person at the terminal says so.
bool ConfirmStrongRepair(const Options& options) {
  Write(g_stderr, kStrongWarning);
  if (options.yes) return true;
  if (!InputIsTerminal()) {
    Error("strong repair refused: no terminal to confirm it from; add --yes to run it anyway");
    return false;
  }
  Write(g_stderr, "Reset the IP stack and Winsock now? [y/N] ");
  std::string answer;
  if (ReadLine(&answer) && (answer == "y" || answer == "Y" || answer == "yes" || answer == "YES")) return true;
  Error("strong repair cancelled");
  return false;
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
  {
    EventPassWaiting waiting;
    ProgressObserver observer(&display, options.records ? &progressStream : nullptr, GetTickCount());
    QV::driver::CommandDriver driver(waiting, &observer);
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
  }

  const QV::report::RunSummary summary = QV::report::Summarize(run);
  if (options.json) {
    Write(out, QV::report::JsonReport(run, summary));
  } else {
    Write(out, QV::report::HumanReport(run, summary));
  }

  if (options.hasLogLevel && !logRun.End()) return QV::report::kExitUsage;
  return summary.exitCode;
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
