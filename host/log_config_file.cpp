#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "log_config_file.h"

#include <atomic>
#include <vector>

#include "log_config_edit.h"
#include "text_conversion.h"
#include "win_handles.h"

namespace linkmend_host {

namespace {

const wchar_t kLogConfigPath[] = L"c:\\OrvoAvScan\\OrvoLog.xml";
const wchar_t kLogDirectory[] = L"c:\\OrvoAvScan\\Log\\";
// The module names its log file mutex after the executable with this suffix.
const wchar_t kLogMutexSuffix[] = L"A648F790-9820-4172-BAE3-9D01B2FCC055";
// Held by the run that edits the configuration, for its whole life; the system lets go of it
// when the process ends, however it ends.
const wchar_t kEditMutexName[] = L"Global\\linkmend.exe --log-level edit";

std::atomic<LogConfigEdit*> g_edit{nullptr};

// Ctrl+C or a closed console ends the process; the configuration is put back first. Restore waits
// while Install is still at work, so the handler may run at any moment.
BOOL WINAPI OnConsoleControl(DWORD) {
  LogConfigEdit* edit = g_edit.load();
  if (edit != nullptr) {
    std::string ignored;
    edit->Restore(&ignored);
  }
  return FALSE;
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

// Whether another process holds the module's log file mutex now.
bool LogMutexHeldElsewhere(const std::wstring& exeName) {
  ScopedKernelHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, (exeName + kLogMutexSuffix).c_str()));
  if (!mutex.valid()) return false;
  const DWORD result = WaitForSingleObject(mutex.get(), 0);
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(mutex.get());
  return result == WAIT_TIMEOUT;
}

}  // namespace

class Win32ConfigFiles final : public ConfigFiles {
 public:
  ReadResult Read(const std::wstring& path, size_t maxBytes, std::string* bytes) override {
    ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      // No file, or not even its directory.
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing
                                                                             : ReadResult::kFailed;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
      return ReadResult::kFailed;
    }
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes->empty() && (!ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) ||
                            read != bytes->size())) {
      return ReadResult::kFailed;
    }
    return ReadResult::kRead;
  }

  bool Write(const std::wstring& path, const std::string& bytes) override {
    // Any local user may create entries in the configuration's folder: whatever is there (a link
    // planted to redirect the write) goes, and the file is made anew or not at all.
    if (!Delete(path)) return false;
    ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return false;
    DWORD written = 0;
    if (!bytes.empty() && (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
                           written != bytes.size())) {
      return false;
    }
    return FlushFileBuffers(file.get()) != FALSE;
  }

  bool MoveReplacing(const std::wstring& from, const std::wstring& to) override {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  }

  bool Delete(const std::wstring& path) override {
    if (DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }

  void MakeDirectory(const std::wstring& path) override { ::CreateDirectoryW(path.c_str(), nullptr); }

  bool ClaimEdit() override {
    if (!editMutex_.valid()) editMutex_.reset(CreateMutexW(nullptr, FALSE, kEditMutexName));
    if (!editMutex_.valid()) return false;
    // A run that ended without letting go leaves it abandoned: ours then, and its record is a
    // leftover.
    const DWORD result = WaitForSingleObject(editMutex_.get(), 0);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  }

  // From the thread that claimed it; a Ctrl+C handler's thread cannot, and the process ends then.
  void ReleaseEdit() override {
    if (editMutex_.valid()) ReleaseMutex(editMutex_.get());
  }

 private:
  ScopedKernelHandle editMutex_;
};

LogLevelRun::LogLevelRun(const OutputStream& notes, const OutputStream& errors) : notes_(notes), errors_(errors) {}

LogLevelRun::~LogLevelRun() {
  if (edit_ == nullptr) return;
  g_edit.store(nullptr);
  std::string ignored;
  edit_->Restore(&ignored);
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

bool LogLevelRun::Begin(const std::wstring& exeName, bool install, uint32_t level) {
  exeName_ = exeName;
  level_ = level;
  files_.reset(new Win32ConfigFiles());
  edit_.reset(new LogConfigEdit(*files_, kLogConfigPath, Utf8FromWide(kLogConfigPath)));
  if (!install) {
    std::string error;
    const bool putBack = edit_->PutBackLeftover(&error);
    for (const std::string& note : edit_->TakeNotes()) Write(notes_, "log: " + note + "\n");
    if (!putBack) Write(errors_, "linkmend.exe: " + error + "\n");
    edit_.reset();
    return true;
  }
  // Before anything changes: a Ctrl+C from here on finds the edit and waits for it.
  g_edit.store(edit_.get());
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  std::string error;
  const bool installed = edit_->Install(Utf8FromWide(exeName), level, &error);
  for (const std::string& note : edit_->TakeNotes()) Write(notes_, "log: " + note + "\n");
  if (!installed) Write(errors_, "linkmend.exe: --log-level: " + error + "\n");
  return installed;
}

bool LogLevelRun::End() {
  if (edit_ == nullptr) return true;
  std::string error;
  const bool restored = edit_->Restore(&error);
  g_edit.store(nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  for (const std::string& note : edit_->TakeNotes()) Write(notes_, "log: " + note + "\n");
  if (!restored) {
    Write(errors_, "linkmend.exe: --log-level: " + error + "; the original is kept in " +
                       Utf8FromWide(edit_->recordPath()) + " and the next run with --log-level puts it back\n");
  }

  const std::wstring logFile = FindLogFile(exeName_);
  if (!logFile.empty()) {
    Write(notes_, "log: " + Utf8FromWide(logFile) + "\n");
  } else if (LogMutexHeldElsewhere(exeName_)) {
    Write(notes_, "log: no log file was written: another process holds the log file's mutex (" +
                      Utf8FromWide(exeName_ + kLogMutexSuffix) + "), so the module dropped its records\n");
  } else if (level_ < 4) {
    Write(notes_, "log: no log file was written (the module writes its texts at levels 4 and 5)\n");
  } else {
    Write(notes_, "log: no log file was written under " + Utf8FromWide(kLogDirectory + exeName_) + "\n");
  }
  return restored;
}

}  // namespace linkmend_host
