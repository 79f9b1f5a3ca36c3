// Decoding 10 MB of text without a signature beside its floor, one round trip of the same bytes
// through the code-page conversion (to wide text and back), both in the thread's CPU time. Goal:
// decode_over_round_trip at most 2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "cpu_clock.h"
#include "os/sim/sim_machine.h"
#include "support/code_page.h"
#include "support/multi_language.h"
#include "support/text_decode.h"

namespace {


// About 10 MB of hosts-style lines in code page 1252, with a few accented letters.
const std::string& Text() {
  static const std::string text = [] {
    std::string out;
    for (std::size_t i = 0; out.size() < 10u * 1000u * 1000u; ++i) {
      out += "0.0.0.0 ads" + std::to_string(i) + (i % 40 == 0 ? ".caf\xE9-r\xE9" "clame.fr" : ".tracker.example") +
             "\r\n";
    }
    return out;
  }();
  return text;
}

double Seconds(double since) { return bench::ThreadCpuSeconds() - since; }

// detect: 0 lets the simulated detector read the bytes, 1 makes it propose the ANSI code page
// at once (the module's own work alone).
void BM_DecodeWithoutSignature(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine(os::sim::ClockMode::kReal);
  machine->sim_text().SetAnsiCodePage(1252);
  if (state.range(0) == 1) machine->sim_text().SetInputCodePages(std::vector<std::uint32_t>{1252});
  const std::string& bytes = Text();
  QV::ComSession com;
  double decodeSeconds = 0;
  double floorSeconds = 0;
  for (auto _ : state) {
    std::wstring text;
    std::uint32_t codePage = 0;
    double start = bench::ThreadCpuSeconds();
    const bool decoded = QV::DetectAndDecode(bytes.data(), bytes.size(), &text, &codePage);
    const double decode = Seconds(start);
    state.SetIterationTime(decode);
    decodeSeconds += decode;
    if (!decoded || codePage != 1252) state.SkipWithError("not decoded with code page 1252");
    start = bench::ThreadCpuSeconds();
    const std::wstring wide = QV::MultiByteToWide(bytes.data(), static_cast<int>(bytes.size()), 1252);
    const std::string back = QV::WideToMultiByte(wide.data(), static_cast<int>(wide.size()), 1252);
    benchmark::DoNotOptimize(back.data());
    floorSeconds += Seconds(start);
  }
  state.counters["round_trip_ms"] = benchmark::Counter(floorSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["decode_over_round_trip"] = decodeSeconds / floorSeconds;
}
BENCHMARK(BM_DecodeWithoutSignature)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
