// Writes the benchmarks' blocking-list hosts file (and, with a second path, the suite's pins
// settings that go with it) for runs outside the simulated machine.
#include <cstdio>
#include <fstream>

#include "hosts_fixture.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s HOSTS_PATH [PINS_SETTINGS_PATH]\n", argv[0]);
    return 2;
  }
  const bench::HostsFixture fixture = bench::MakeHostsFixture(300000, 10u * 1000u * 1000u, 300);
  std::ofstream(argv[1], std::ios::binary) << fixture.bytes;
  if (argc > 2) {
    std::ofstream(argv[2], std::ios::binary) << "[DnsConfigSection]\r\nDnsConfigKey=" << fixture.pinsJson << "\r\n";
  }
  std::printf("%zu lines, %zu bytes\n", fixture.lineCount, fixture.bytes.size());
  return 0;
}
