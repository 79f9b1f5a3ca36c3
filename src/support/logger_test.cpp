#include "support/logger.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/log.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using Paths = std::vector<std::wstring>;

const wchar_t kConfigPath[] = L"c:\\OrvoAvScan\\OrvoLog.xml";
const wchar_t kLogDir[] = L"C:\\OrvoAvScan\\Log\\name.exe";
const wchar_t kLogFile[] = L"C:\\OrvoAvScan\\Log\\name.exe\\812_2024-03-09.log";
const wchar_t kMutexName[] = L"name.exeA648F790-9820-4172-BAE3-9D01B2FCC055";

class DebuggerTest : public ::testing::Test {
 protected:
  DebuggerTest() {
    machine_->sim_system().SetExecutablePath(L"C:\\Program Files\\Host\\name.exe");
    machine_->sim_system().SetProcessId(812);
    machine_->sim_system().SetLocalTime(os::LocalTime{2024, 3, 6, 9, 14, 3, 7, 250});
    machine_->sim_text().SetAnsiCodePage(936);
  }

  void Configure(const std::string& xml) { machine_->sim_files().PutFile(kConfigPath, xml); }
  void Step(const std::wstring& text) {
    LogStatement(kLogLevelStep, text, "/src/items/my_output.cpp", L"QV::QVNetFixItemUtil::MyOutput", 76);
  }
  void Detail(const std::wstring& text) {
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
  Step(L"\u6b65\u9aa4 1\r\n");
  Detail(L"not at level 4");
  Step(L"\u4e2d");
  const std::string first = "\r\n[14-03-07-250] >> [L4] [QV::QVNetFixItemUtil::MyOutput] \xB2\xBD\xD6\xE8 1\r\n << "
                            "[name.exe(PID:812)|(SID:" + ThreadId() + ")|my_output.cpp(Line:76)]\r\n";
  const std::string second = "\r\n[14-03-07-250] >> [L4] [QV::QVNetFixItemUtil::MyOutput] \xD6\xD0 << "
                             "[name.exe(PID:812)|(SID:" + ThreadId() + ")|my_output.cpp(Line:76)]\r\n";
  EXPECT_EQ(first + second, machine_->sim_files().FileBytes(kLogFile));
  EXPECT_EQ((Paths{L"C:\\OrvoAvScan\\Log\\", L"C:\\OrvoAvScan\\Log\\name.exe\\", kLogFile}), LogTree());
}

TEST_F(DebuggerTest, WithoutConfigurationNothingIsCreatedOrFormatted) {
  EXPECT_EQ(kLogOff, QVDebugger::Instance().ShouldLog(4));
  Step(L"step");
  EXPECT_FALSE(machine_->sim_files().Exists(L"C:\\OrvoAvScan"));
  std::wstring text = L"message";
  QVDebugger::Instance().FormatLine(4, text, nullptr, nullptr, 1);
  EXPECT_NE(L"message", text);  // initialised, so formatting works when asked for
}

TEST_F(DebuggerTest, LevelsAndFileFlagDecideWhatHappens) {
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
  for (const auto& c : cases) {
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
  Step(message);
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  EXPECT_NE(std::string::npos, bytes.find("] " + std::string(5000, 'm') + " << ["));
  EXPECT_EQ("(Line:76)]\r\n", bytes.substr(bytes.size() - 12));
}

TEST_F(DebuggerTest, DateIsFixedAtInitialisation) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  Step(L"before midnight");
  machine_->sim_system().SetLocalTime(os::LocalTime{2024, 3, 0, 10, 0, 0, 1, 5});
  Step(L"after midnight");
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  EXPECT_NE(std::string::npos, bytes.find("[00-00-01-005] >> [L4] [QV::QVNetFixItemUtil::MyOutput] after midnight"));
  EXPECT_FALSE(machine_->sim_files().Exists(L"C:\\OrvoAvScan\\Log\\name.exe\\812_2024-03-10.log"));
}

TEST_F(DebuggerTest, MutexIsNamedAfterTheExecutableAndOpenToEveryone) {
  QVDebugger::Instance().Init();
  using Ace = os::sim::SimSystem::Ace;
  EXPECT_EQ((std::optional<std::vector<Ace>>{{Ace{L"S-1-1-0", os::kGenericAll}}}),
            machine_->sim_system().MutexDacl(kMutexName));
  EXPECT_EQ(0u, machine_->sim_system().OutstandingAllocations());  // the SID is freed
}

TEST_F(DebuggerTest, MutexFallsBackToDefaultSecurity) {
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
    EXPECT_TRUE(machine->sim_system().MutexCreatedWithSecurityCall(kMutexName)) << c.name;
    EXPECT_EQ(std::nullopt, machine->sim_system().MutexDacl(kMutexName)) << c.name;
    EXPECT_EQ(0u, machine->sim_system().OutstandingAllocations()) << c.name;
  }
}

TEST_F(DebuggerTest, NoExecutablePathKeepsTheLoggerSilent) {
  Configure(R"(<Root><Global LogLevel="5" LogToFile="1"/></Root>)");
  machine_->sim_system().SetExecutablePath(L"");
  EXPECT_EQ(kLogOff, QVDebugger::Instance().ShouldLog(4));
  EXPECT_FALSE(machine_->sim_system().MutexCreatedWithSecurityCall(kMutexName));
}

// Links planted in the log folders never redirect a write.
TEST_F(DebuggerTest, ReparsePointsAndLinksStopFileLogging) {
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
    EXPECT_EQ("victim", machine->sim_files().FileBytes(L"C:\\Target\\victim.txt")) << c.name;
    EXPECT_EQ((Paths{L"C:\\Target\\victim.txt"}), machine->sim_files().ListTree(L"C:\\Target")) << c.name;
  }
}

TEST_F(DebuggerTest, LogFoldersAreHeldAgainstReplacement) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  Step(L"first");
  os::Files& files = machine_->files();
  EXPECT_FALSE(files.MoveFileEx(L"C:\\OrvoAvScan\\Log", L"C:\\OrvoAvScan\\Old", 0));
  EXPECT_FALSE(files.MoveFileEx(kLogDir, L"C:\\OrvoAvScan\\Log\\old.exe", 0));
  EXPECT_FALSE(files.RemoveDirectory(L"C:\\OrvoAvScan\\Log\\name.exe"));
  // The file itself is opened per record only: another program may rotate it between records.
  EXPECT_TRUE(files.MoveFileEx(kLogFile, L"C:\\OrvoAvScan\\Log\\name.exe\\rotated.log", 0));
  Step(L"second");
  EXPECT_NE(std::string::npos, machine_->sim_files().FileBytes(kLogFile).find("second"));
}

TEST_F(DebuggerTest, ConcurrentFirstStatementsNeverInterleave) {
  Configure(R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 20; ++i) LogStatement(4, std::wstring(200, L'a' + (i % 26)), __FILE__, L"f", i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string bytes = machine_->sim_files().FileBytes(kLogFile);
  ASSERT_FALSE(bytes.empty());
  // Every record is whole: "\r\n[" starts it, "]\r\n" ends it, with one message in between.
  std::size_t at = 0, records = 0;
  while (at < bytes.size()) {
    ASSERT_EQ(0u, bytes.compare(at, 3, "\r\n[")) << at;
    const std::size_t end = bytes.find(")]\r\n", at);
    ASSERT_NE(std::string::npos, end);
    const std::string record = bytes.substr(at, end + 4 - at);
    const std::size_t message = record.find("[f] ") + 4;
    EXPECT_EQ(std::string(200, record[message]), record.substr(message, 200));
    at = end + 4;
    ++records;
  }
  EXPECT_LE(records, 120u);
  EXPECT_GT(records, 0u);
}

}  // namespace
}  // namespace QV
