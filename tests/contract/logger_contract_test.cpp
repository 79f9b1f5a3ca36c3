// The logger on both backends: with a configuration enabling level 4, a statement lands in
// c:\OrvoAvScan\Log\<exe>\<pid>_<date>.log as the ANSI bytes of its record, and the append mutex
// is named after the executable and open to Everyone.
#include <string>

#include "contract/contract_machine.h"
#include "os/unique_handle.h"
#include "support/code_page.h"
#include "support/logger.h"
#include "support/log.h"
#include "support/path_util.h"

namespace contract {
namespace {

class LoggerContractTest : public ContractTest {
 protected:
  LoggerContractTest() { os::testing::RunStateResets(); }
  ~LoggerContractTest() override {
    os::testing::RunStateResets();  // closes the held folders, so they can go
    os::Files& files = machine().files();
    if (!logFile_.empty()) files.DeleteFile(logFile_);
    files.RemoveDirectory(logDir_);
    files.RemoveDirectory(L"c:\\OrvoAvScan\\Log");
    files.DeleteFile(L"c:\\OrvoAvScan\\OrvoLog.xml");
    files.RemoveDirectory(L"c:\\OrvoAvScan");
  }

  std::string ReadAll(const std::wstring& path) {
    os::Files& files = machine().files();
    os::UniqueFileHandle file(files.CreateFile(path, os::kGenericRead, os::kFileShareRead | os::kFileShareWrite,
                                               os::kOpenExisting, 0));
    if (!file.valid()) return "<cannot open>";
    std::string bytes(4096, '\0');
    std::uint32_t read = 0;
    files.ReadFile(file.get(), &bytes[0], static_cast<std::uint32_t>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
  }

  std::wstring logDir_;
  std::wstring logFile_;
};

TEST_F(LoggerContractTest, WritesTheAnsiRecordToThePerProcessFile) {
  os::Files& files = machine().files();
  files.CreateDirectory(L"c:\\OrvoAvScan");
  const std::string xml = R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)";
  {
    os::UniqueFileHandle config(files.CreateFile(L"c:\\OrvoAvScan\\OrvoLog.xml", os::kGenericWrite, 0,
                                                 os::kCreateAlways, os::kFileAttributeNormal));
    ASSERT_TRUE(config.valid());
    std::uint32_t written = 0;
    ASSERT_TRUE(files.WriteFile(config.get(), xml.data(), static_cast<std::uint32_t>(xml.size()), &written));
  }
  std::wstring executable;
  ASSERT_NE(0u, machine().process().GetModuleFileName(nullptr, 260, &executable));
  const std::wstring exeName = QV::GetFileNamePart(executable);
  os::LocalTime today;
  machine().process().GetLocalTime(&today);
  wchar_t date[16];
  std::swprintf(date, 16, L"%.4d-%.2d-%.2d", today.year, today.month, today.day);
  logDir_ = L"c:\\OrvoAvScan\\Log\\" + exeName;
  logFile_ = logDir_ + L"\\" + std::to_wstring(machine().process().GetCurrentProcessId()) + L"_" + date + L".log";

  const std::wstring message = L"step \u00e9 \u4e2d\r\n";
  QV::LogStatement(QV::kLogLevelStep, message, "src/items/my_output.cpp", L"QV::QVNetFixItemUtil::MyOutput", 76);
  QV::LogStatement(QV::kLogLevelDetail, L"detail", __FILE__, L"f", 1);
  const std::string bytes = ReadAll(logFile_);

  // Rebuild the record around the time the logger wrote: everything but the time is fixed.
  ASSERT_GT(bytes.size(), 17u);
  const std::wstring time = QV::Utf8ToWide(bytes.substr(3, 12));
  const std::wstring record = L"\r\n[" + time + L"] >> [L4] [QV::QVNetFixItemUtil::MyOutput] " + message + L" << [" +
                              exeName + L"(PID:" + std::to_wstring(machine().process().GetCurrentProcessId()) + L")|(SID:" +
                              std::to_wstring(sync().GetCurrentThreadId()) + L")|my_output.cpp(Line:76)]\r\n";
  EXPECT_EQ(QV::WideToAnsi(record), bytes);
  // Everyone alone, with every right: Windows may show the generic right mapped to the mutex's
  // own rights (0x1f0001), Wine shows it as given (GA).
  const std::wstring dacl = MutexDacl(exeName + QV::kLogMutexSuffix);
  EXPECT_TRUE(dacl == L"D:(A;;GA;;;WD)" || dacl == L"D:(A;;0x1f0001;;;WD)") << std::string(dacl.begin(), dacl.end());
}

}  // namespace
}  // namespace contract
