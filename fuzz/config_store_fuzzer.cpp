// The suite's keyed settings file: every line stands alone, so no text before a line can change
// what that line says, and loading the file from disk gives what parsing its text gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "os/sim/sim_machine.h"
#include "support/config_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  static os::sim::ScopedMachineForTesting& machine = *NewFuzzMachine();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = bytes + "\n[fuzz section]\nlast key=last value\n";

  QV::ConfigStore parsed;
  parsed.Parse(text);
  FUZZ_CHECK(parsed.GetString(L"fuzz section", L"last key", L"-") == L"last value");

  const std::wstring path = L"C:\\Users\\user\\AppData\\Roaming\\Sentrova\\Config\\Settings";
  machine->sim_files().PutFile(path, text);
  QV::ConfigStore loaded;
  FUZZ_CHECK(loaded.Load(path));
  FUZZ_CHECK(loaded.GetString(L"fuzz section", L"last key", L"-") == L"last value");

  // The untouched text, loaded: whatever it says about one key, both ways say the same.
  QV::ConfigStore plain;
  plain.Parse(bytes);
  machine->sim_files().PutFile(path, bytes);
  QV::ConfigStore plainLoaded;
  if (plainLoaded.Load(path)) {
    FUZZ_CHECK(plain.GetString(L"DnsConfigSection", L"DnsConfigKey", L"-") ==
               plainLoaded.GetString(L"DnsConfigSection", L"DnsConfigKey", L"-"));
  }
  FUZZ_CHECK(machine->sim_files().OpenHandleCount() == 0);
  return 0;
}
