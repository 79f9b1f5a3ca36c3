// Item 4 on a blocking-list hosts file of 300,000 lines and about 10 MB, each goal beside its
// floor measured in the same benchmark: reading the same bytes, converting them to wide text
// and splitting them into lines (check); that floor's check plus writing the rewritten bytes
// (repair). Times are the thread's CPU time (the machine may be shared); ratios are totals over
// totals.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cpu_clock.h"
#include "hosts_fixture.h"
#include "items/item_table.h"
#include "items/net_fix_item.h"
#include "os/machine.h"
#include "os/sim/sim_machine.h"
#include "os/unique_handle.h"
#include "peak_memory.h"
#include "support/code_page.h"
#include "support/text_util.h"

namespace {

constexpr std::size_t kLines = 300000;
constexpr std::size_t kBytes = 10u * 1000u * 1000u;
constexpr std::size_t kPins = 300;

constexpr const wchar_t* kHosts = L"C:\\Windows\\System32\\drivers\\etc\\hosts";
constexpr const wchar_t* kFloorFile = L"C:\\Floor\\hosts";
constexpr const wchar_t* kSettings = L"C:\\Users\\user\\AppData\\Roaming\\Sentrova\\Config\\DnsAntiHijack";
constexpr const wchar_t* kParameters = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";


const bench::HostsFixture& Fixture() {
  static const bench::HostsFixture fixture = bench::MakeHostsFixture(kLines, kBytes, kPins);
  return fixture;
}

double Seconds(double since) { return bench::ThreadCpuSeconds() - since; }

// A simulated machine with the hosts directory registered and the suite's pins configured.
void SetUpMachine(os::sim::SimMachine& machine) {
  os::RegValue path{os::kRegExpandSz, os::RegStringData(L"%SystemRoot%\\System32\\drivers\\etc")};
  machine.sim_registry().Put(os::HkeyLocalMachine(), kParameters, L"DataBasePath", path);
  machine.sim_files().PutFile(kSettings, "[DnsConfigSection]\r\nDnsConfigKey=" + Fixture().pinsJson + "\r\n");
  machine.sim_files().MakeDirectories(L"C:\\Floor");
  // Code page 1252 cannot hold the Chinese names: the repair writes UTF-8 with its signature.
  machine.sim_text().SetAnsiCodePage(1252);
}

std::uint32_t Check() {
  std::uint32_t fault = 0;
  QV::CreateNetFixItem(QV::kItemHosts)->Check(&fault);
  return fault;
}

std::uint32_t Repair() {
  std::uint32_t result = 0;
  QV::CreateNetFixItem(QV::kItemHosts)->Repair(1, &result);
  return result;
}

// The floor of a check: the file's bytes read, converted from UTF-8 to wide text and split into
// lines. Returns the number of lines.
std::size_t ReadConvertSplit(const wchar_t* path) {
  os::Files& files = os::CurrentMachine().files();
  os::UniqueFileHandle file(files.CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0));
  std::uint64_t size = 0;
  files.GetFileSize(file.get(), &size);
  std::vector<char> bytes(static_cast<std::size_t>(size));
  std::uint32_t read = 0;
  files.ReadFile(file.get(), bytes.data(), static_cast<std::uint32_t>(size), &read);
  const std::wstring text = QV::MultiByteToWide(bytes.data() + 3, static_cast<int>(read) - 3, os::kCodePageUtf8);
  return QV::SplitLines(text).size();
}

void WriteFloor(const std::string& bytes) {
  os::Files& files = os::CurrentMachine().files();
  os::UniqueFileHandle file(files.CreateFile(kFloorFile, os::kGenericWrite, 0, os::kCreateAlways,
                                             os::kFileAttributeNormal));
  std::uint32_t written = 0;
  files.WriteFile(file.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written);
}

// Times the check of a hosts file holding bytes beside the floor of reading, converting and
// splitting the same bytes; a check that does not give expectedFault ends the benchmark.
void CheckBesideFloor(benchmark::State& state, const std::string& bytes, std::uint32_t expectedFault,
                      const char* wrongFault) {
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  SetUpMachine(machine.machine());
  machine->sim_files().PutFile(kHosts, bytes);
  machine->sim_files().PutFile(kFloorFile, bytes);
  double checkSeconds = 0;
  double floorSeconds = 0;
  for (auto _ : state) {
    double start = bench::ThreadCpuSeconds();
    const std::uint32_t fault = Check();
    const double check = Seconds(start);
    state.SetIterationTime(check);
    checkSeconds += check;
    if (fault != expectedFault) state.SkipWithError(wrongFault);
    start = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(ReadConvertSplit(kFloorFile));
    floorSeconds += Seconds(start);
  }
  state.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["check_over_floor"] = checkSeconds / floorSeconds;
}

// The check of a file as a repair leaves it: every line is read and judged. Goals: at most
// 150 ms, and at most 3x the floor.
void BM_HostsCheckWholeFile(benchmark::State& state) {
  CheckBesideFloor(state, Fixture().commented, 0, "the repaired file still has a fault");
}
BENCHMARK(BM_HostsCheckWholeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The check of the blocking list itself: it ends at the first line that is not acceptable, so
// the read dominates.
void BM_HostsCheckBlockingList(benchmark::State& state) {
  CheckBesideFloor(state, Fixture().bytes, 1, "the blocking list was not found at fault");
}
BENCHMARK(BM_HostsCheckBlockingList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The repair of the blocking list beside the whole-file check and the write of the same bytes.
// Goal: repair_over_budget = repair / (2 x check + write) at most 1.
void BM_HostsRepair(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  SetUpMachine(machine.machine());
  double repairSeconds = 0;
  double checkSeconds = 0;
  double writeSeconds = 0;
  for (auto _ : state) {
    machine->sim_files().PutFile(kHosts, Fixture().bytes);
    double start = bench::ThreadCpuSeconds();
    const std::uint32_t result = Repair();
    const double repair = Seconds(start);
    state.SetIterationTime(repair);
    repairSeconds += repair;
    if (result != 0 || machine->sim_files().FileBytes(kHosts) != Fixture().commented) {
      state.SkipWithError("the repair did not give the commented file");
    }
    start = bench::ThreadCpuSeconds();
    Check();  // the rewritten file: every line judged
    checkSeconds += Seconds(start);
    start = bench::ThreadCpuSeconds();
    WriteFloor(Fixture().commented);
    writeSeconds += Seconds(start);
  }
  state.counters["check_ms"] = benchmark::Counter(checkSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["write_ms"] = benchmark::Counter(writeSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["repair_over_budget"] = repairSeconds / (2 * checkSeconds + writeSeconds);
}
BENCHMARK(BM_HostsRepair)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The most heap a whole-file check holds at once, over the size of the file's wide text
// (wchar_t units of this build). Goal: at most 4.
void BM_HostsCheckPeakMemory(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  SetUpMachine(machine.machine());
  machine->sim_files().PutFile(kHosts, Fixture().commented);
  const std::wstring wide = QV::Utf8ToWide(Fixture().commented.substr(3));
  const double wideBytes = static_cast<double>(wide.size() * sizeof(wchar_t));
  double peak = 0;
  for (auto _ : state) {
    const std::size_t before = bench::LiveBytes();
    bench::ResetPeak();
    benchmark::DoNotOptimize(Check());
    peak = static_cast<double>(bench::PeakBytes() - before);
  }
  state.counters["peak_mb"] = peak / 1e6;
  state.counters["wide_text_mb"] = wideBytes / 1e6;
  state.counters["peak_over_wide_text"] = peak / wideBytes;
}
BENCHMARK(BM_HostsCheckPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
