// The logger configuration as the logger reads it from its file: never a parse of a text beyond
// the nesting bound, the file path and the in-memory parse agree, and a refused file leaves the
// caller's configuration untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "os/sim/sim_machine.h"
#include "support/log_config.h"
#include "support/xml_depth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  static os::sim::ScopedMachineForTesting& machine = *NewFuzzMachine();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring path = L"C:\\OrvoAvScan\\OrvoLog.xml";
  machine->sim_files().PutFile(path, bytes);

  const QV::LogConfiguration untouched{77, true};
  QV::LogConfiguration fromFile = untouched;
  const bool loaded = QV::LoadLogConfiguration(path, L"host.exe", &fromFile);

  std::vector<char> text(bytes.begin(), bytes.end());
  text.insert(text.end(), 3, '\0');
  const bool deepText = !QV::IsXmlNestingWithin(text.data(), QV::kXmlMaxDepth);
  QV::LogConfiguration fromText = untouched;
  const bool parsed = QV::ParseLogConfiguration(text.data(), L"host.exe", &fromText);

  if (deepText) FUZZ_CHECK(!parsed);
  FUZZ_CHECK(loaded == (parsed && size > 0));
  if (!loaded) FUZZ_CHECK(fromFile.logLevel == untouched.logLevel && fromFile.logToFile == untouched.logToFile);
  if (loaded) FUZZ_CHECK(fromFile.logLevel == fromText.logLevel && fromFile.logToFile == fromText.logToFile);
  FUZZ_CHECK(machine->sim_files().OpenHandleCount() == 0);
  return 0;
}
