// Whole passes on the simulated machine with items that answer at once, on the real clock: what
// a pass costs beyond the minimum times it must wait (1000 ms per checked item, 2000 ms for a
// repair-all pass). Goal: overhead_percent at most 1 for both. The floor is the same waits as
// bare sleeps on the same clock, measured in the same run: on a loaded machine each wake-up comes
// late, and overhead_over_sleeps_percent leaves that out.
#include <benchmark/benchmark.h>

#include <chrono>

#include "linkmend/linkmend.h"
#include "module/module.h"
#include "module/operator.h"
#include "os/sim/sim_machine.h"
#include "testing/pass_test_support.h"

namespace {

void RunPass(benchmark::State& state, std::int32_t mode, int waits, std::uint32_t waitMs) {
  const double mandatedSeconds = waits * waitMs / 1000.0;
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  QV::testing::ItemScript script;
  QV::testing::ScopedScriptedItems items(&script);
  QV::testing::RecordingCallback callback;
  QV::QVLinkmendModule* module = QV::testing::NewModule();
  module->Initialize();
  module->SetCallback(&callback);
  double total = 0;
  double sleeps = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!module->Start(mode)) state.SkipWithError("the pass did not start");
    module->operater()->thread()->Join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < waits; ++i) machine->clock().Sleep(waitMs);
    sleeps += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  module->Release();
  const double mean = total / static_cast<double>(state.iterations());
  const double meanSleeps = sleeps / static_cast<double>(state.iterations());
  state.counters["overhead_ms"] = (mean - mandatedSeconds) * 1000;
  state.counters["overhead_percent"] = (mean - mandatedSeconds) / mandatedSeconds * 100;
  state.counters["sleeps_ms"] = meanSleeps * 1000;
  state.counters["overhead_over_sleeps_percent"] = (mean - meanSleeps) / meanSleeps * 100;
}

void BM_CheckPassOverhead(benchmark::State& state) { RunPass(state, QV::kModeCheck, 7, 1000); }
BENCHMARK(BM_CheckPassOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RepairAllPassOverhead(benchmark::State& state) { RunPass(state, QV::kModeRepairAll, 1, 2000); }
BENCHMARK(BM_RepairAllPassOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
