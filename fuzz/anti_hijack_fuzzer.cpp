// The DNS anti-hijack settings' JSON value: a value that does not parse leaves the caller's pins
// as they were, and every pin read has a non-empty name and address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "items/hosts/anti_hijack_pins.h"
#include "os/sim/sim_machine.h"
#include "support/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  [[maybe_unused]] static os::sim::ScopedMachineForTesting& machine = *NewFuzzMachine();
  const std::wstring value = QV::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  const QV::AntiHijackPins before = {{L"kept.test", L"10.9.8.7"}};
  QV::AntiHijackPins pins = before;
  const bool parsed = QV::ParseAntiHijackPins(value, &pins);
  if (!parsed) FUZZ_CHECK(pins == before);
  for (const auto& pin : pins) FUZZ_CHECK(!pin.first.empty() && !pin.second.empty());
  FUZZ_CHECK(pins.count(L"kept.test") == 1);
  return 0;
}
