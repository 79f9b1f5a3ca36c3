#include "support/logger.h"

#include <memory>
#include <mutex>

#include "os/machine.h"
#include "support/code_page.h"
#include "support/library_cache.h"
#include "support/log_config.h"
#include "support/log_file.h"
#include "support/path_util.h"
#include "support/sync_guards.h"
#include "support/text_util.h"

namespace QV {

struct QVDebugger::State {
  ~State() { directories.Close(); }

  std::wstring logPath;
  std::unique_ptr<os::CriticalSection> initLock;
  MutexRecord fileMutex;
  std::wstring exeName;
  std::atomic<bool> initialized{false};
  // Set when Init has finished, whatever it found: what Init writes is complete then.
  std::atomic<bool> built{false};
  // Published last, with release order: a thread that sees a level sees everything else built.
  std::atomic<std::uint32_t> logLevel{0};
  std::atomic<bool> logToFile{false};
  LogDirectories directories;
  // Set when a record's wait for fileMutex ran out; cleared when a record acquires it again.
  // While set, records try the mutex without waiting, so a holder elsewhere costs the process
  // one wait, not one per statement.
  std::atomic<bool> mutexHeldElsewhere{false};
  // Records dropped since the last one written, told in front of the next one written.
  std::atomic<std::uint32_t> droppedRecords{0};
};

namespace {

constexpr std::uint32_t kExecutablePathChars = 260;
// The file mutex is open to every local account, so any process may take it and keep it: a
// record waits this long for it and is then dropped rather than stopping its thread.
constexpr std::uint32_t kRecordMutexWaitMs = 5000;
constexpr std::int32_t kDroppedNoteLevel = 4;

std::mutex& StateCreationLock() {
  static std::mutex lock;
  return lock;
}

// A descriptor whose access list grants Everyone (S-1-1-0) full access, built with the security
// functions of Advapi32 looked up at run time. False when any of them is missing or fails.
bool BuildEveryoneDescriptor(os::SecurityBuffers* buffers) {
  os::Security& security = os::CurrentMachine().security();
  const wchar_t* advapi = L"Advapi32.dll";
  const os::EntryPoint initDescriptor = LookUpEntryPoint(advapi, "InitializeSecurityDescriptor");
  const os::EntryPoint allocateSid = LookUpEntryPoint(advapi, "AllocateAndInitializeSid");
  const os::EntryPoint freeSid = LookUpEntryPoint(advapi, "FreeSid");
  const os::EntryPoint initAcl = LookUpEntryPoint(advapi, "InitializeAcl");
  const os::EntryPoint addAce = LookUpEntryPoint(advapi, "AddAccessAllowedAce");
  const os::EntryPoint setDacl = LookUpEntryPoint(advapi, "SetSecurityDescriptorDacl");
  if (initDescriptor == nullptr || allocateSid == nullptr || freeSid == nullptr || initAcl == nullptr ||
      addAce == nullptr || setDacl == nullptr) {
    return false;
  }
  if (!security.CallInitializeSecurityDescriptor(initDescriptor, buffers)) return false;
  void* everyone = nullptr;
  if (!security.CallAllocateEveryoneSid(allocateSid, &everyone)) return false;
  // The access list keeps its own copy of the SID.
  const bool built = security.CallInitializeAcl(initAcl, buffers, os::kAclRevision) &&
                     security.CallAddAccessAllowedAce(addAce, buffers, os::kAclRevision, os::kGenericAll, everyone) &&
                     security.CallSetSecurityDescriptorDacl(setDacl, buffers);
  security.CallFreeSid(freeSid, everyone);
  return built;
}

os::Handle CreateFileMutex(const std::wstring& exeName) {
  os::SecurityBuffers buffers{};
  const bool secured = BuildEveryoneDescriptor(&buffers);
  return os::CurrentMachine().security().CreateMutexWithSecurity(secured ? &buffers : nullptr, false,
                                                                exeName + kLogMutexSuffix);
}

std::wstring Decimal(std::int64_t value) {
  wchar_t digits[kInt64DecimalChars];
  Int64ToDecimal(digits, value);
  return digits;
}

}  // namespace

QVDebugger::QVDebugger() {
  // The machine outlives the logger: it is built first, so it is destroyed last.
  os::CurrentMachine();
}

QVDebugger::~QVDebugger() { delete state_.exchange(nullptr); }

QVDebugger& QVDebugger::Instance() {
  static QVDebugger logger;
  return logger;
}

QVDebugger::State* QVDebugger::GetState() {
  State* state = state_.load(std::memory_order_acquire);
  if (state != nullptr) return state;
  std::lock_guard<std::mutex> hold(StateCreationLock());
  state = state_.load(std::memory_order_acquire);
  if (state == nullptr) {
    os::testing::RegisterStateReset(&QVDebugger::ResetState);
    state = new State();
    state->initLock = os::CurrentMachine().sync().NewCriticalSection();
    state_.store(state, std::memory_order_release);
  }
  return state;
}

void QVDebugger::ResetState() {
  std::lock_guard<std::mutex> hold(StateCreationLock());
  QVDebugger& logger = Instance();
  logger.ready_.store(false, std::memory_order_release);
  logger.readyLevel_.store(0, std::memory_order_relaxed);
  delete logger.state_.exchange(nullptr);
}

void QVDebugger::Init() {
  State* state = GetState();
  // Until initialisation has finished, every thread takes the lock: a statement made by another
  // thread meanwhile waits for the configuration instead of being dropped. The initialising
  // thread's own statements find it set and return (the lock is recursive).
  if (state == nullptr || state->built.load(std::memory_order_acquire)) return;
  CriticalSectionGuard guard(state->initLock.get());
  if (state->initialized.load(std::memory_order_acquire)) return;
  state->initialized.store(true, std::memory_order_release);
  struct MarkBuilt {
    QVDebugger& logger;
    State& state;
    ~MarkBuilt() {
      state.built.store(true, std::memory_order_release);
      logger.readyLevel_.store(state.logLevel.load(std::memory_order_acquire), std::memory_order_relaxed);
      logger.ready_.store(true, std::memory_order_release);
    }
  } markBuilt{*this, *state};

  os::Machine& machine = os::CurrentMachine();
  std::wstring executable;
  if (machine.process().GetModuleFileName(nullptr, kExecutablePathChars, &executable) == 0) return;
  state->exeName = GetFileNamePart(executable);

  state->fileMutex.held = false;
  state->fileMutex.mutex.reset(CreateFileMutex(state->exeName));

  const std::wstring configPath = CombinePath(kLogConfigDir, kLogConfigFile);
  LogConfiguration configuration;
  if (!IsFilePath(configPath) || !LoadLogConfiguration(configPath, state->exeName, &configuration)) return;
  if (configuration.logToFile && configuration.logLevel != 0) {
    const std::wstring directory = state->directories.Open(kLogConfigDir, state->exeName);
    if (!directory.empty()) {
      os::LocalTime now;
      machine.process().GetLocalTime(&now);
      std::wstring date;
      FormatString(date, L"%.4d-%.2d-%.2d", now.year, now.month, now.day);
      state->logPath = directory + L"\\" + Decimal(machine.process().GetCurrentProcessId()) + L"_" + date + L".log";
    }
  }
  state->logToFile.store(configuration.logToFile, std::memory_order_relaxed);
  state->logLevel.store(configuration.logLevel, std::memory_order_release);
}

int QVDebugger::ShouldLog(std::uint32_t level) {
  Init();
  State* state = state_.load(std::memory_order_acquire);
  if (state == nullptr || !state->initialized.load(std::memory_order_acquire) ||
      level > state->logLevel.load(std::memory_order_acquire)) {
    return kLogOff;
  }
  return state->logToFile.load(std::memory_order_relaxed) ? kLogWrite : kLogFormat;
}

void QVDebugger::FormatLine(std::int32_t level, std::wstring& text, const wchar_t* sourceFile,
                            const wchar_t* functionName, std::int32_t line) {
  State* state = state_.load(std::memory_order_acquire);
  if (state == nullptr || !state->built.load(std::memory_order_acquire)) return;
  os::Machine& machine = os::CurrentMachine();
  os::LocalTime now;
  machine.process().GetLocalTime(&now);
  std::wstring time;
  FormatString(time, L"%.2d-%.2d-%.2d-%.3d", now.hour, now.minute, now.second, now.milliseconds);
  const std::wstring fileName = sourceFile != nullptr ? GetFileNamePart(sourceFile) : std::wstring();
  std::wstring record;
  FormatString(record, L"\r\n[%ls] >> [L%d] [%ls] %ls << [%ls(PID:%d)|(SID:%d)|%ls(Line:%d)]\r\n", time.c_str(),
               level, functionName != nullptr ? functionName : L"", text.c_str(), state->exeName.c_str(),
               static_cast<int>(machine.process().GetCurrentProcessId()),
               static_cast<int>(machine.sync().GetCurrentThreadId()), fileName.c_str(), line);
  text.swap(record);
}

void QVDebugger::WriteLine(const std::wstring& text) {
  State* state = state_.load(std::memory_order_acquire);
  if (state == nullptr || state->logLevel.load(std::memory_order_acquire) == 0 || state->logPath.empty()) return;
  // Without a mutex (its creation failed) appends go on unserialised.
  if (!state->fileMutex.mutex) {
    AppendToLogFile(state->logPath, WideToAnsi(text));
    return;
  }
  const bool heldElsewhere = state->mutexHeldElsewhere.load(std::memory_order_acquire);
  MutexGuard guard(&state->fileMutex, heldElsewhere ? 0 : kRecordMutexWaitMs);
  if (!guard.acquired()) {
    state->droppedRecords.fetch_add(1, std::memory_order_relaxed);
    if (guard.timedOut()) state->mutexHeldElsewhere.store(true, std::memory_order_release);
    return;
  }
  state->mutexHeldElsewhere.store(false, std::memory_order_release);
  const std::uint32_t dropped = state->droppedRecords.exchange(0, std::memory_order_relaxed);
  if (dropped != 0) {
    std::wstring note;
    FormatString(note, L"%u records dropped while the log file was held elsewhere\r\n", dropped);
    FormatLine(kDroppedNoteLevel, note, L"logger.cpp", L"QV::QVDebugger::WriteLine", __LINE__);
    AppendToLogFile(state->logPath, WideToAnsi(note));
  }
  AppendToLogFile(state->logPath, WideToAnsi(text));
}

std::wstring QVDebugger::LogPathForTesting() {
  State* state = state_.load(std::memory_order_acquire);
  return state != nullptr && state->logLevel.load(std::memory_order_acquire) != 0 ? state->logPath : std::wstring();
}

}  // namespace QV
