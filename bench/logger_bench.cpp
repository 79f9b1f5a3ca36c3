// The logger's cost per statement: silent (no configuration; goal at most 5 ns), and enabled
// with file output next to the floor of a bare open-append-close of the same bytes through the
// same file calls.
#include <benchmark/benchmark.h>

#include <string>

#include "cpu_clock.h"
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

// The bytes of one record appended with open, seek to the end, write and close: the floor of an
// enabled statement.
void AppendFloor(os::Files& files, const std::wstring& path, const std::string& bytes) {
  os::UniqueFileHandle file(files.CreateFile(path, os::kGenericWrite,
                                             os::kFileShareRead | os::kFileShareWrite, os::kOpenAlways,
                                             os::kFileAttributeNormal));
  std::uint32_t written = 0;
  files.SetFilePointer(file.get(), 0, os::kFileEnd, nullptr);
  files.WriteFile(file.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written);
}

// An enabled statement written to the log file, timed in batches that alternate with batches of
// the floor, which appends to a file beside the log file. Times are the thread's CPU time. Goal:
// statement_over_floor at most 1.5.
void BM_EnabledStatementToFile(benchmark::State& state) {
  constexpr int kBatch = 50;
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  machine->sim_files().PutFile(L"c:\\OrvoAvScan\\OrvoLog.xml", R"(<Root><Global LogLevel="4" LogToFile="1"/></Root>)");
  std::wstring record = kMessage;
  QV::QVDebugger::Instance().Init();
  const std::wstring floorPath = QV::QVDebugger::Instance().LogPathForTesting() + L".floor";
  QV::QVDebugger::Instance().FormatLine(4, record, L"my_output.cpp", L"QV::QVNetFixItemUtil::MyOutput", 76);
  const std::string bytes = QV::WideToAnsi(record);
  os::Files& files = machine->files();
  double statementSeconds = 0;
  double floorSeconds = 0;
  for (auto _ : state) {
    double start = bench::ThreadCpuSeconds();
    for (int i = 0; i < kBatch; ++i) QV::QVNetFixItemUtil::MyOutput(kMessage.c_str());
    const double statements = bench::ThreadCpuSeconds() - start;
    state.SetIterationTime(statements / kBatch);
    statementSeconds += statements;
    start = bench::ThreadCpuSeconds();
    for (int i = 0; i < kBatch; ++i) AppendFloor(files, floorPath, bytes);
    floorSeconds += bench::ThreadCpuSeconds() - start;
  }
  state.counters["floor_us"] =
      benchmark::Counter(floorSeconds * 1e6 / kBatch, benchmark::Counter::kAvgIterations);
  state.counters["statement_over_floor"] = statementSeconds / floorSeconds;
}
BENCHMARK(BM_EnabledStatementToFile)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
