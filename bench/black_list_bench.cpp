// The suspicious DNS server list at 100,000 entries: parsing the decoded payload, and looking up
// an address that no entry holds (every entry is compared).
#include <benchmark/benchmark.h>

#include <string>

#include "items/dns/dns_black_list.h"
#include "os/sim/sim_machine.h"

namespace {

// Entries fall in 198.18.x.y or 198.19.x.y, so they stay distinct below 131,072 entries; for
// example i = 65,836 gives 198.19.1.44.
std::string Payload(int entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<list>\r\n";
  for (int i = 0; i < entries; ++i) {
    const std::string address =
        "198." + std::to_string(18 + i / 65536 % 2) + "." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
    // Every fourth entry (i % 4 == 0) is written as a range of one address, "a-a".
    xml += i % 4 == 0 ? "  <ip>" + address + "-" + address + "</ip>\r\n" : "  <ip>" + address + "</ip>\r\n";
  }
  xml += "</list>\r\n";
  return xml;
}

void BM_BlackListParse(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine;
  const std::string payload = Payload(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const QV::BlackList list = QV::ParseBlackList(payload);
    // A range line counts as one entry, so the size must equal the number of <ip> lines; a parse
    // that drops lines ends the run with an error.
    if (list.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("entries lost");
    benchmark::DoNotOptimize(list.data());
  }
  // Bytes are iterations times the payload size, so the report gives a parse throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_BlackListParse)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BlackListLookUp(benchmark::State& state) {
  os::sim::ScopedMachineForTesting machine;
  const QV::BlackList list = QV::ParseBlackList(Payload(static_cast<int>(state.range(0))));
  const std::uint32_t missing = QV::InetAddrHostOrder("203.0.113.9");
  for (auto _ : state) benchmark::DoNotOptimize(QV::BlackListContains(list, missing));
}
BENCHMARK(BM_BlackListLookUp)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
