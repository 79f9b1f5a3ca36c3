// The logger's cost per statement: silent (no configuration), and enabled with file output next
// to the floor of a bare open-append-close of the same bytes through the same file calls.
#include <benchmark/benchmark.h>

#include <string>

#include "items/net_fix_item_util.h"
#include "os/sim/sim_machine.h"
#include "os/unique_handle.h"
#include "support/code_page.h"
#include "support/logger.h"
#include "support/log.h"

namespace {

const std::wstring kMessage = L"\u7b2c1\u6b65: \u68c0\u6d4b\u7f51\u5361\u8fde\u63a5 check the adapter link\r\n";

// A step line as the items write it: the fixed text is not even copied while the logger is silent.
void BM_SilentStatement(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  QV::QVNetFixItemUtil::MyOutput(kMessage.c_str());  // initialises
  for (auto _ : state) {
    QV::QVNetFixItemUtil::MyOutput(kMessage.c_str());
  }
}
BENCHMARK(BM_SilentStatement);

void BM_EnabledStatementToFile(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  machine->sim_files().PutFile(L"c:\\OrvoAvScan\\OrvoLog.xml", R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  for (auto _ : state) {
    QV::LogStatement(QV::kLogLevelStep, kMessage, __FILE__, L"QV::QVNetFixItemUtil::MyOutput", 76);
  }
}
BENCHMARK(BM_EnabledStatementToFile);

// The floor: the same record's bytes appended with open, seek to end, write, close.
void BM_BareAppendFloor(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  machine->sim_files().MakeDirectories(L"c:\\Floor");
  std::wstring record = kMessage;
  QV::QVDebugger::Instance().Init();
  QV::QVDebugger::Instance().FormatLine(4, record, L"my_output.cpp", L"QV::QVNetFixItemUtil::MyOutput", 76);
  const std::string bytes = QV::WideToAnsi(record);
  os::Files& files = machine->files();
  for (auto _ : state) {
    os::UniqueFileHandle file(files.CreateFile(L"c:\\Floor\\floor.log", os::kGenericWrite,
                                               os::kFileShareRead | os::kFileShareWrite, os::kOpenAlways,
                                               os::kFileAttributeNormal));
    std::uint32_t written = 0;
    files.SetFilePointer(file.get(), 0, os::kFileEnd, nullptr);
    files.WriteFile(file.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written);
  }
}
BENCHMARK(BM_BareAppendFloor);

}  // namespace
