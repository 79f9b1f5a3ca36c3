// The hosts file through the hosts item's store: decoding, the line rules and the rewrite. A
// rewrite holds every line of the file as read, in order, each unchanged or with a "#" in front;
// a file that cannot be read in full is reported and never rewritten.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "items/hosts/hosts_store.h"
#include "os/registry.h"
#include "os/sim/sim_machine.h"
#include "support/text_file.h"

namespace {

constexpr const wchar_t* kHosts = L"C:\\Windows\\System32\\drivers\\etc\\hosts";

struct Reading {
  bool read = false;
  QV::TextFile::Refusal refusal = QV::TextFile::Refusal::kNone;
  std::vector<std::wstring> lines;
};

// The file as the store reads it.
Reading Read() {
  Reading reading;
  QV::TextFile file;
  if (!file.Open(kHosts)) return reading;
  std::wstring text;
  reading.read = file.ReadAll(&text);
  reading.refusal = file.refusal();
  if (reading.read && !text.empty()) reading.lines = QV::HostsLines(text);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  static os::sim::ScopedMachineForTesting& machine = *NewFuzzMachine();
  os::RegValue path{os::kRegSz, os::RegStringData(L"C:\\Windows\\System32\\drivers\\etc")};
  machine->sim_registry().Put(os::HkeyLocalMachine(), L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters",
                              L"DataBasePath", path);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  machine->sim_files().PutFile(kHosts, bytes);

  const Reading before = Read();
  QV::QVHostsStore store;
  FUZZ_CHECK(store.Init());
  const bool clean = store.Scan({});
  const bool fixed = store.Fix({});
  const std::string after = machine->sim_files().FileBytes(kHosts);

  if (before.refusal != QV::TextFile::Refusal::kNone) {
    // Nothing hidden, nothing truncated.
    FUZZ_CHECK(!clean);
    FUZZ_CHECK(!fixed);
    FUZZ_CHECK(after == bytes);
    return 0;
  }
  if (before.lines.empty()) {
    FUZZ_CHECK(after == bytes);
    return 0;
  }
  FUZZ_CHECK(fixed);
  const Reading rewritten = Read();
  FUZZ_CHECK(rewritten.read && rewritten.refusal == QV::TextFile::Refusal::kNone);
  // Every line is written with a line end; a final line end adds no line when read back.
  FUZZ_CHECK(rewritten.lines.size() == before.lines.size());
  bool commented = false;
  for (std::size_t i = 0; i < before.lines.size(); ++i) {
    const std::wstring& old = before.lines[i];
    const std::wstring& now = rewritten.lines[i];
    FUZZ_CHECK(now == old || now == L"#" + old);
    commented = commented || now != old;
  }
  // A clean file is rewritten with its lines as they were.
  if (clean) FUZZ_CHECK(!commented);
  // A second repair finds nothing more to comment out.
  {
    QV::QVHostsStore again;
    FUZZ_CHECK(again.Init());
    FUZZ_CHECK(again.Scan({}));
  }
  return 0;
}
