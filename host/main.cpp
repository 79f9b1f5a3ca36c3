// linkmend.exe: loads Linkmend.dll from its own directory, drives it only through its public
// interface and tells a person what it found: live progress while a pass runs, each item's
// result in words, before and after a repair, and an exit status for scripts.
//
//   linkmend.exe check | fix | repair | repair-all | strong | --mode N
//                [--json] [--yes] [--log-level N] [--records]
//
// Exit status: 0 nothing wrong at the end, 1 faults remain (or a pass did not end), 2 usage
// errors, a refused strong repair, or a DLL that cannot be loaded.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "console.h"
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

const wchar_t kLogConfigPath[] = L"c:\\OrvoAvScan\\OrvoLog.xml";
const wchar_t kLogDirectory[] = L"c:\\OrvoAvScan\\Log\\";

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

// The log file the module wrote for this process, if any.
std::wstring FindLogFile(const std::wstring& exeName) {
  const std::wstring directory = kLogDirectory + exeName + L"\\";
  const std::wstring pattern = directory + std::to_wstring(GetCurrentProcessId()) + L"_*.log";
  WIN32_FIND_DATAW found;
  const ScopedFindHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search.valid()) return std::wstring();
  return directory + found.cFileName;
}

ScopedLogConfigEntry* g_logConfig = nullptr;

// Ctrl+C or a closed console ends the process; the logger's configuration is put back first.
BOOL WINAPI OnConsoleControl(DWORD) {
  if (g_logConfig != nullptr) g_logConfig->Restore();
  return FALSE;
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
  if (options.command == Command::kStrong && !ConfirmStrongRepair(options)) return QV::report::kExitUsage;

  const std::wstring exePath = ExecutablePath();
  const std::wstring exeName = FileNamePart(exePath);
  const std::wstring dllPath = DirectoryPart(exePath) + L"Linkmend.dll";

  // The logger reads its configuration once, at the module's first log statement: the entry
  // goes in before the DLL is loaded.
  ScopedLogConfigEntry logConfig;
  if (options.hasLogLevel) {
    if (!logConfig.Install(kLogConfigPath, Utf8FromWide(exeName), options.logLevel, &error)) {
      Error("--log-level: " + Utf8FromWide(kLogConfigPath) + " left as it is: " + error);
      return QV::report::kExitUsage;
    }
    g_logConfig = &logConfig;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  }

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

  if (options.hasLogLevel) {
    logConfig.Restore();
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    g_logConfig = nullptr;
    const std::wstring logFile = FindLogFile(exeName);
    const OutputStream& notes = options.json ? g_stderr : out;
    if (logFile.empty()) {
      Write(notes, "log: no log file was written (the module writes its texts at levels 4 and 5)\n");
    } else {
      Write(notes, "log: " + Utf8FromWide(logFile) + "\n");
    }
  }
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
