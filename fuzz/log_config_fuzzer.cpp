// The logger configuration as the logger reads it from its file. The fuzz bytes as the file: never
// a parse of a text beyond the nesting bound, and a refused file leaves the caller's configuration
// untouched. A configuration written from the fuzz bytes: reading its file gives back exactly the
// level and the file switch that were written for the executable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "os/sim/sim_machine.h"
#include "support/log_config.h"
#include "support/xml_depth.h"
#include "testing/log_config_writer.h"

namespace {

using QV::testing::LogConfigDocument;
using QV::testing::LogConfigEntry;

// Names that match the executable "host.exe" in every case, and names that nearly do.
const char* const kNames[] = {"", "host.exe", "HOST.EXE", "Host.Exe", "host.ex", "host.exe ", "other.exe", "h\xC3\xB6st.exe"};

LogConfigEntry ReadEntry(FuzzBytes& in) {
  LogConfigEntry entry;
  const std::uint8_t present = in.Byte();
  if (present & 1) entry.name = kNames[in.Byte() % (sizeof(kNames) / sizeof(kNames[0]))];
  if (present & 2) entry.logLevel = static_cast<std::int32_t>(in.Word());
  if (present & 4) entry.logToFile = in.Byte() % 4;
  return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  static os::sim::ScopedMachineForTesting& machine = *new os::sim::ScopedMachineForTesting();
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

  FuzzBytes in(data, size);
  LogConfigDocument document;
  document.global = ReadEntry(in);
  for (int exes = in.Byte() % 8; exes > 0; --exes) document.exes.push_back(ReadEntry(in));
  machine->sim_files().PutFile(path, QV::testing::WriteLogConfiguration(document));
  const std::optional<QV::LogConfiguration> expected = QV::testing::ExpectedLogConfiguration(document, "host.exe");
  QV::LogConfiguration read = untouched;
  FUZZ_CHECK(QV::LoadLogConfiguration(path, L"host.exe", &read) == expected.has_value());
  const QV::LogConfiguration wanted = expected.value_or(untouched);
  FUZZ_CHECK(read.logLevel == wanted.logLevel && read.logToFile == wanted.logToFile);
  return 0;
}
