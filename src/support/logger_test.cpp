/*
 * Tests QVDebugger end to end on a simulated machine: each test writes a configuration file at the
 * fixed path, logs through LogStatement, and inspects the log file's bytes, the folder tree, the
 * mutex's security and the simulated clock. The fixture's executable path, process id, local time
 * and ANSI code page supply every value in the expected records. The tests cover level and
 * file-flag combinations, planted links, held folders, the shared file mutex with its 5000 ms wait
 * and drop count, and threads racing the initialisation.
 */
#include "support/logger.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/mutex_holder.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using Paths = std::vector<std::wstring>;

const wchar_t kConfigPath[] = L"c:\\OrvoAvScan\\OrvoLog.xml";
const wchar_t kLogDir[] = L"C:\\OrvoAvScan\\Log\\name.exe";
// 812 is the fixture's process id. The date 2024-03-09 comes from the year, the month and the
// fourth field of the fixture's LocalTime; the third field, 6, appears in no expected text.
const wchar_t kLogFile[] = L"C:\\OrvoAvScan\\Log\\name.exe\\812_2024-03-09.log";
// The executable's file name followed by kLogMutexSuffix, as CreateFileMutex composes it.
const wchar_t kMutexName[] = L"name.exeA648F790-9820-4172-BAE3-9D01B2FCC055";

class DebuggerTest : public ::testing::Test {
 protected:
  // name.exe comes from this path, and the time 14-03-07-250 comes from the last four LocalTime
  // fields. Code page 936 is used to convert wide messages to file bytes.
  DebuggerTest() {
    machine_->sim_system().SetExecutablePath(L"C:\\Program Files\\Host\\name.exe");
    machine_->sim_system().SetProcessId(812);
    machine_->sim_system().SetLocalTime(os::LocalTime{2024, 3, 6, 9, 14, 3, 7, 250});
    machine_->sim_text().SetAnsiCodePage(936);
  }

  void Configure(const std::string& xml) { machine_->sim_files().PutFile(kConfigPath, xml); }
  void Step(const std::wstring& text) {
    // The forward-slash source path shows as my_output.cpp in records, and kLogLevelStep prints as
    // L4.
    LogStatement(kLogLevelStep, text, "/src/items/my_output.cpp", L"QV::QVNetFixItemUtil::MyOutput", 76);
  }
  void Detail(const std::wstring& text) {
    // Detail's level lies above 4: with LogLevel 4 its records are not written.
    LogStatement(kLogLevelDetail, text, "C:\\src\\items\\check_win_http.cpp", L"QV::QVCheckWinHttp::IsWinHttpConnectOk",
                 40);
  }
  std::string ThreadId() { return std::to_string(machine_->kernel().GetCurrentThreadId()); }
  // Everything under the configuration folder except the configuration itself.
  Paths LogTree() {
    Paths paths = machine_->sim_files().ListTree(L"C:\\OrvoAvScan");
    paths.erase(std::remove(paths.begin(), paths.end(), L"C:\\OrvoAvScan\\OrvoLog.xml"), paths.end());
    return paths;
  }

  ScopedMachineForTesting machine_;
};

TEST_F(DebuggerTest, StepRecordIsWrittenByteForByteInTheAnsiCodePage) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  // The message's own CRLF is kept, and the record adds a CRLF in front and at its end.
  Step(L"\u6b65\u9aa4 1\r\n");
  Detail(L"not at level 4");
  Step(L"\u4e2d");
  // The expected bytes of the non-ASCII characters follow from the fixture's code page; the rest
  // is the record layout FormatLine builds.
  const std::string first = "\r\n[14-03-07-250] >> [L4] [QV::QVNetFixItemUtil::MyOutput] \xB2\xBD\xD6\xE8 1\r\n << "
                            "[name.exe(PID:812)|(SID:" + ThreadId() + ")|my_output.cpp(Line:76)]\r\n";
  const std::string second = "\r\n[14-03-07-250] >> [L4] [QV::QVNetFixItemUtil::MyOutput] \xD6\xD0 << "
                             "[name.exe(PID:812)|(SID:" + ThreadId() + ")|my_output.cpp(Line:76)]\r\n";
  EXPECT_EQ(first + second, machine_->sim_files().FileBytes(kLogFile));
  // Folders are listed with a trailing backslash; nothing else is created.
  EXPECT_EQ((Paths{L"C:\\OrvoAvScan\\Log\\", L"C:\\OrvoAvScan\\Log\\name.exe\\", kLogFile}), LogTree());
}

TEST_F(DebuggerTest, WithoutConfigurationNothingIsCreatedOrFormatted) {
  // ShouldLog runs Init, which finds no configuration and leaves the level at 0, so every level is
  // off and no folder is made.
  EXPECT_EQ(kLogOff, QVDebugger::Instance().ShouldLog(4));
  Step(L"step");
  EXPECT_FALSE(machine_->sim_files().Exists(L"C:\\OrvoAvScan"));
  // Initialised all the same: a record asked for is formatted whole, without source names.
  std::wstring text = L"message";
  // FormatLine needs only built, which Init sets on every way out, so a record is still formatted;
  // null names give "[]" and an empty file part.
  QVDebugger::Instance().FormatLine(4, text, nullptr, nullptr, 1);
  const std::string id = ThreadId();
  EXPECT_EQ(L"\r\n[14-03-07-250] >> [L4] [] message << [name.exe(PID:812)|(SID:" + std::wstring(id.begin(), id.end()) +
                L")|(Line:1)]\r\n",
            text);
}

TEST_F(DebuggerTest, LevelsAndFileFlagDecideWhatHappens) {
  // step and detail are the ShouldLog results for levels 4 and 5; folderMade and fileWritten are
  // checked after one level-4 statement.
  const struct {
    const char* xml;
    int step;
    int detail;
    bool folderMade;
    bool fileWritten;
  } cases[] = {
      {R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)", kLogWrite, kLogOff, true, true},
      {R"(<Root><Global LogLevel="5" LogToFile="0"/></Root>)", kLogFormat, kLogFormat, false, false},
      {R"(<Root><Global LogLevel="3" LogToFile="1"/></Root>)", kLogOff, kLogOff, true, false},
      {R"(<Root><Global LogLevel="0" LogToFile="1"/></Root>)", kLogOff, kLogOff, false, false},
      {R"(<Root><Global LogLevel="-1" LogToFile="1"/></Root>)", kLogWrite, kLogWrite, true, true},
      {R"(<Root><Global Name="x" LogLevel="5" LogToFile="1"/></Root>)", kLogOff, kLogOff, false, false},
      {R"(<Root><Global><Exe Name="NAME.EXE" LogLevel="5" LogToFile="1"/></Global></Root>)", kLogWrite, kLogWrite,
       true, true},
  };
  // LogLevel 3 with the file flag makes the folders in Init but writes nothing, since level 4 is
  // off. LogLevel 0 skips Open, so no folder is made. A named Global alone fails to load.
  for (const auto& c : cases) {
    // Each case has its own machine, and the differing rows rely on the logger starting over with
    // it; the fixture's settings belong to the outer machine, so they are set again.
    ScopedMachineForTesting machine;
    machine->sim_system().SetExecutablePath(L"C:\\Host\\name.exe");
    machine->sim_system().SetProcessId(812);
    machine->sim_system().SetLocalTime(os::LocalTime{2024, 3, 6, 9, 14, 3, 7, 250});
    machine->sim_files().PutFile(kConfigPath, c.xml);
    EXPECT_EQ(c.step, QVDebugger::Instance().ShouldLog(4)) << c.xml;
    EXPECT_EQ(c.detail, QVDebugger::Instance().ShouldLog(5)) << c.xml;
    LogStatement(4, L"x", __FILE__, L"f", 1);
    EXPECT_EQ(c.fileWritten, machine->sim_files().Exists(kLogFile)) << c.xml;
    EXPECT_EQ(c.folderMade, machine->sim_files().Exists(kLogDir)) << c.xml;
  }
}

TEST_F(DebuggerTest, LongRecordIsWrittenWhole) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  const std::wstring message(5000, L'm');
  // The message shows whole between "] " and " << [", and "(Line:76)]\r\n" is still the file's
  // last 12 bytes.
  Step(message);
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  EXPECT_NE(std::string::npos, bytes.find("] " + std::string(5000, 'm') + " << ["));
  EXPECT_EQ("(Line:76)]\r\n", bytes.substr(bytes.size() - 12));
}

TEST_F(DebuggerTest, DateIsFixedAtInitialisation) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  Step(L"before midnight");
  // Day 10, then 00:00:01.005: the record shows the new time, but the path, built once in Init,
  // keeps the 09 date, so no 2024-03-10 file appears.
  machine_->sim_system().SetLocalTime(os::LocalTime{2024, 3, 0, 10, 0, 0, 1, 5});
  Step(L"after midnight");
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  EXPECT_NE(std::string::npos, bytes.find("[00-00-01-005] >> [L4] [QV::QVNetFixItemUtil::MyOutput] after midnight"));
  EXPECT_FALSE(machine_->sim_files().Exists(L"C:\\OrvoAvScan\\Log\\name.exe\\812_2024-03-10.log"));
}

TEST_F(DebuggerTest, MutexIsNamedAfterTheExecutableAndOpenToEveryone) {
  QVDebugger::Instance().Init();
  using Ace = os::sim::SimSystem::Ace;
  // Exactly one access entry is expected: S-1-1-0 with kGenericAll.
  EXPECT_EQ((std::optional<std::vector<Ace>>{{Ace{L"S-1-1-0", os::kGenericAll}}}),
            machine_->sim_system().MutexDacl(kMutexName));
  EXPECT_EQ(0u, machine_->sim_system().OutstandingAllocations());  // the SID is freed
}

TEST_F(DebuggerTest, MutexFallsBackToDefaultSecurity) {
  // In the first two rows the lookups fail before any SID exists. The failing InitializeAcl or
  // SetSecurityDescriptorDacl comes after the SID is allocated, so a zero count there shows
  // FreeSid still ran.
  const struct {
    const char* name;
    void (*breakSecurity)(os::sim::SimSystem&);
  } cases[] = {
      {"no Advapi32", [](os::sim::SimSystem& s) { s.RemoveLibrary(L"advapi32.dll"); }},
      {"no AddAccessAllowedAce", [](os::sim::SimSystem& s) { s.RemoveEntryPoint(L"advapi32.dll", "AddAccessAllowedAce"); }},
      {"InitializeAcl fails", [](os::sim::SimSystem& s) { s.FailEntryPoint("InitializeAcl"); }},
      {"SetSecurityDescriptorDacl fails", [](os::sim::SimSystem& s) { s.FailEntryPoint("SetSecurityDescriptorDacl"); }},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    machine->sim_system().SetExecutablePath(L"C:\\Host\\name.exe");
    c.breakSecurity(machine->sim_system());
    QVDebugger::Instance().Init();
    // The mutex is still made through the security call, but with a null descriptor, so it has no
    // explicit access list.
    EXPECT_TRUE(machine->sim_system().MutexCreatedWithSecurityCall(kMutexName)) << c.name;
    EXPECT_EQ(std::nullopt, machine->sim_system().MutexDacl(kMutexName)) << c.name;
    EXPECT_EQ(0u, machine->sim_system().OutstandingAllocations()) << c.name;
  }
}

TEST_F(DebuggerTest, NoExecutablePathKeepsTheLoggerSilent) {
  Configure(R"(<Root><Global LogLevel="5" LogToFile="1"/></Root>)");
  // The test expects an empty path to make GetModuleFileName report 0, so Init returns before
  // making the mutex or reading the configuration, and the level stays 0.
  machine_->sim_system().SetExecutablePath(L"");
  EXPECT_EQ(kLogOff, QVDebugger::Instance().ShouldLog(4));
  EXPECT_FALSE(machine_->sim_system().MutexCreatedWithSecurityCall(kMutexName));
}

// Links planted in the log folders never redirect a write.
TEST_F(DebuggerTest, ReparsePointsAndLinksStopFileLogging) {
  // A link on Log or on the exe folder makes LogDirectories::Open return empty, so no log path is
  // set. A link or a hard link on the log file makes AppendToLogFile refuse it by its reparse
  // attribute or its link count of 2.
  const struct {
    const char* name;
    void (*plant)(os::sim::SimFiles&);
  } cases[] = {
      {"Log is a link", [](os::sim::SimFiles& f) { f.CreateSymbolicLink(L"C:\\OrvoAvScan\\Log", L"C:\\Target"); }},
      {"exe folder is a link",
       [](os::sim::SimFiles& f) { f.CreateSymbolicLink(L"C:\\OrvoAvScan\\Log\\name.exe", L"C:\\Target"); }},
      {"log file is a link",
       [](os::sim::SimFiles& f) { f.CreateSymbolicLink(kLogFile, L"C:\\Target\\victim.txt"); }},
      {"log file is a hard link", [](os::sim::SimFiles& f) {
         // The log folder must exist before the hard link can be placed in it.
         f.MakeDirectories(kLogDir);
         f.CreateHardLink(kLogFile, L"C:\\Target\\victim.txt");
       }},
  };
  for (const auto& c : cases) {
    ScopedMachineForTesting machine;
    machine->sim_system().SetExecutablePath(L"C:\\Host\\name.exe");
    machine->sim_system().SetProcessId(812);
    machine->sim_system().SetLocalTime(os::LocalTime{2024, 3, 6, 9, 14, 3, 7, 250});
    machine->sim_files().PutFile(kConfigPath, R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
    machine->sim_files().PutFile(L"C:\\Target\\victim.txt", "victim");
    c.plant(machine->sim_files());
    LogStatement(4, L"redirected?", __FILE__, L"f", 1);
    // The target keeps its content and gains no sibling, so nothing was written or created through
    // the link.
    EXPECT_EQ("victim", machine->sim_files().FileBytes(L"C:\\Target\\victim.txt")) << c.name;
    EXPECT_EQ((Paths{L"C:\\Target\\victim.txt"}), machine->sim_files().ListTree(L"C:\\Target")) << c.name;
  }
}

TEST_F(DebuggerTest, LogFoldersAreHeldAgainstReplacement) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  Step(L"first");
  // After the first record, Log and the exe folder are held by LogDirectories handles, so moving
  // or removing them fails.
  os::Files& files = machine_->files();
  EXPECT_FALSE(files.MoveFileEx(L"C:\\OrvoAvScan\\Log", L"C:\\OrvoAvScan\\Old", 0));
  EXPECT_FALSE(files.MoveFileEx(kLogDir, L"C:\\OrvoAvScan\\Log\\old.exe", 0));
  EXPECT_FALSE(files.RemoveDirectory(L"C:\\OrvoAvScan\\Log\\name.exe"));
  // The file itself is opened per record only: another program may rotate it between records.
  EXPECT_TRUE(files.MoveFileEx(kLogFile, L"C:\\OrvoAvScan\\Log\\name.exe\\rotated.log", 0));
  Step(L"second");
  // The next record's open-always creates a fresh file at kLogFile after the rotation.
  EXPECT_NE(std::string::npos, machine_->sim_files().FileBytes(kLogFile).find("second"));
}

// A record is appended only while this process's log mutex is held, so the suite's other
// writers of the same file never interleave with it.
TEST_F(DebuggerTest, RecordsWaitForTheLogMutex) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  Step(L"first");
  os::Sync& sync = machine_->sync();
  os::Handle held = sync.CreateMutex(false, kMutexName);  // the logger's own, made by its first record
  ASSERT_NE(nullptr, held);
  // This thread now owns the mutex, so the writer's record must wait for it.
  ASSERT_EQ(os::kWaitObject0, sync.WaitForSingleObject(held, 0));
  std::uint32_t id = 0;
  os::Handle writer = sync.BeginThreadSuspended(
      [](void*) -> std::uint32_t {
        LogStatement(kLogLevelStep, L"second", "/src/items/my_output.cpp", L"f", 2);
        return 0;
      },
      nullptr, &id);
  ASSERT_NE(nullptr, writer);
  sync.ResumeThread(writer);
  // 500 ms is well under the record's 5000 ms wait, so the writer is still waiting and nothing has
  // been appended.
  machine_->clock().Sleep(500);
  EXPECT_EQ(std::string::npos, machine_->sim_files().FileBytes(kLogFile).find("second"));
  sync.ReleaseMutex(held);
  EXPECT_EQ(os::kWaitObject0, sync.WaitForSingleObject(writer, os::kInfinite));
  sync.CloseHandle(writer);
  sync.CloseHandle(held);
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  EXPECT_LT(bytes.find("first"), bytes.find("second"));
  EXPECT_NE(std::string::npos, bytes.find("second"));
}

// Threads whose first statements race the logger's initialisation: a thread that arrives while
// another initialises waits for it, so every statement of every thread is written, each as a
// whole record.
TEST_F(DebuggerTest, ConcurrentFirstStatementsNeverInterleave) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  constexpr int kThreads = 6;
  constexpr int kStatements = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread's message is 200 copies of its own letter, and the statement index travels as
    // the line number, so a record names its thread and its position.
    threads.emplace_back([t] {
      for (int i = 0; i < kStatements; ++i) LogStatement(4, std::wstring(200, L'a' + t), __FILE__, L"f", i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  ASSERT_FALSE(bytes.empty());
  // Every record is whole: "\r\n[" starts it, ")]\r\n" ends it, with one message in between.
  std::vector<std::vector<int>> written(kThreads);
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Each record must start exactly where the previous one ended; bytes from two records mixed
    // together would break this or the 200-letter run.
    ASSERT_EQ(0u, bytes.compare(at, 3, "\r\n[")) << at;
    const std::size_t end = bytes.find(")]\r\n", at);
    ASSERT_NE(std::string::npos, end);
    const std::string record = bytes.substr(at, end + 4 - at);
    const std::size_t message = record.find("[f] ") + 4;
    const char letter = record[message];
    ASSERT_EQ(std::string(200, letter), record.substr(message, 200));
    ASSERT_TRUE(letter >= 'a' && letter < 'a' + kThreads) << record;
    // The line field is the record's last "(Line:"; stoi stops at the closing parenthesis.
    const std::size_t line = record.rfind("(Line:") + 6;
    written[letter - 'a'].push_back(std::stoi(record.substr(line)));
    at = end + 4;
  }
  // Per thread, every statement it made, in order and none twice.
  std::vector<int> expected;
  for (int i = 0; i < kStatements; ++i) expected.push_back(i);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(expected, written[t]) << "thread " << t;
}

// Any process may take the file mutex, which is open to Everyone. A record waits for it 5 s and is
// then dropped; later records try it without waiting while it is held elsewhere, and the first one
// written again tells how many were dropped.
TEST_F(DebuggerTest, OneFiveSecondWaitForAHeldFileMutexThenRecordsAreDroppedAndCounted) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  Step(L"first");
  testing::NamedMutexHolder holder(kMutexName);
  os::Clock& clock = machine_->clock();
  const std::uint32_t start = clock.GetTickCount();
  Step(L"while held 1");
  // The first record waits the full 5000 ms, times out and sets mutexHeldElsewhere.
  EXPECT_EQ(5000u, clock.GetTickCount() - start);
  Step(L"while held 2");
  Step(L"while held 3");
  // Records 2 and 3 try without waiting while the flag is set, so no time is added; all three are
  // counted in droppedRecords.
  EXPECT_EQ(5000u, clock.GetTickCount() - start);
  holder.LetGo();
  const std::uint32_t released = clock.GetTickCount();
  Step(L"after release");
  Step(L"and on");
  EXPECT_EQ(released, clock.GetTickCount());
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  EXPECT_EQ(std::string::npos, bytes.find("while held"));
  const std::size_t first = bytes.find("] first");
  // The first record written after the release clears the flag and takes the count to 0. It writes
  // this note at level 4, in WriteLine's name, before its own record.
  const std::size_t note = bytes.find("[QV::QVDebugger::WriteLine] 3 records dropped while the log file was held "
                                      "elsewhere\r\n << [name.exe(PID:812)");
  const std::size_t after = bytes.find("] after release");
  ASSERT_NE(std::string::npos, note) << bytes;
  EXPECT_LT(first, note);
  EXPECT_LT(note, after);
  EXPECT_NE(std::string::npos, after);
  EXPECT_EQ(bytes.find("records dropped"), bytes.rfind("records dropped"));  // told once
}

// A holder that lets go and takes the mutex again: the first record after the release waits in
// full again, since the count of dropped records was told.
TEST_F(DebuggerTest, AWrittenRecordEndsTheDroppingUntilTheNextWaitRunsOut) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  os::Clock& clock = machine_->clock();
  {
    testing::NamedMutexHolder holder(kMutexName);
    // This wait runs out as well, setting the flag and counting one drop; the holder lets go at
    // the end of the block.
    Step(L"dropped 1");
  }
  // Acquiring the mutex clears the flag and writes the first "1 records dropped" note.
  Step(L"written 1");
  testing::NamedMutexHolder holder(kMutexName);
  const std::uint32_t start = clock.GetTickCount();
  Step(L"dropped 2");
  // "written 1" cleared the flag, so this record waits the full 5000 ms again instead of trying
  // without waiting.
  EXPECT_EQ(5000u, clock.GetTickCount() - start);
  holder.LetGo();
  Step(L"written 2");
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  const std::size_t firstNote = bytes.find("] 1 records dropped");
  const std::size_t secondNote = bytes.rfind("] 1 records dropped");
  EXPECT_LT(firstNote, bytes.find("] written 1"));
  EXPECT_LT(bytes.find("] written 1"), secondNote);
  EXPECT_LT(secondNote, bytes.find("] written 2"));
  EXPECT_EQ(std::string::npos, bytes.find("dropped 1"));
}

// When the mutex cannot be created, records are written without it.
TEST_F(DebuggerTest, WithoutAFileMutexRecordsAreWrittenUnserialised) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  // With creation failing, fileMutex.mutex is empty and WriteLine appends directly, in this
  // thread's order.
  machine_->kernel().FailMutexCreation(os::kErrorAccessDenied);
  Step(L"first");
  Step(L"second");
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  EXPECT_NE(std::string::npos, bytes.find("] first"));
  EXPECT_LT(bytes.find("] first"), bytes.find("] second"));
}

// Eight threads make their first statements together, while the logger is still uninitialised:
// one of them initialises it, the others wait for the configuration, and no statement is lost.
TEST_F(DebuggerTest, EightThreadsLoggingDuringInitialisationLoseNothing) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  constexpr int kThreads = 8;
  constexpr int kStatements = 25;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &ready] {
      // The counter is a start barrier: no thread logs until all eight run, so their first
      // statements meet an uninitialised logger together.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kStatements; ++i) {
        LogStatement(4, L"t" + std::to_wstring(t) + L"#" + std::to_wstring(i), __FILE__, L"f", i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  // Each thread's statements appear whole and in its own order.
  std::vector<int> next(kThreads, 0);
  std::size_t at = 0;
  // Each message is "t", the thread number, "#" and the index, found after the "[f] " function
  // field.
  while ((at = bytes.find("[f] t", at)) != std::string::npos) {
    at += 5;
    const std::size_t hash = bytes.find('#', at);
    ASSERT_NE(std::string::npos, hash);
    const int thread = std::stoi(bytes.substr(at, hash - at));
    const int statement = std::stoi(bytes.substr(hash + 1));
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << thread;
    // Indexes must rise by one per thread, so a lost, repeated or reordered statement fails here.
    EXPECT_EQ(next[thread], statement) << "thread " << thread;
    next[thread] = statement + 1;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(kStatements, next[t]) << "thread " << t;
}

}  // namespace
}  // namespace QV
