// FormatString on the stack path (a short text) and on the heap path (past 1024 characters).
#include <benchmark/benchmark.h>

#include <string>

#include "support/text_util.h"

namespace {

void BM_FormatStringShort(benchmark::State& state) {
  std::wstring out;
  for (auto _ : state) {
    QV::FormatString(out, L"[%.2d-%.2d-%.2d-%.3d] %ls (%d)", 14, 3, 7, 250, L"step text", 812);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatStringShort);

void BM_FormatStringLong(benchmark::State& state) {
  const std::wstring text(static_cast<std::size_t>(state.range(0)), L'x');
  std::wstring out;
  for (auto _ : state) {
    QV::FormatString(out, L"<%ls>", text.c_str());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatStringLong)->Arg(2000)->Arg(5000)->Arg(20000)->Arg(80000);

}  // namespace
