// The hosts file through the hosts item's store: decoding, the line rules and the rewrite. A
// rewrite holds every line of the file as read, in order, each unchanged or with a "#" in front,
// and reads back as written; a file that was not read in full is refused with its reason (which
// the store logs) and is a fault, never rewritten; a file found clean hides no line the system's
// resolver would use behind a UTF-16 or UTF-32 mark.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "items/hosts/hosts_plain_view.h"
#include "items/hosts/hosts_store.h"
#include "os/registry.h"
#include "os/sim/sim_machine.h"
#include "support/code_page.h"
#include "support/log.h"
#include "support/text_file.h"
#include "support/utf16_text.h"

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

// The bytes after a UTF-16 or UTF-32 mark as the resolver splits them (a line feed ends a line,
// carriage returns are dropped); none without such a mark.
std::vector<std::string> PlainLines(const std::string& bytes) {
  std::vector<std::string> lines;
  const bool twoByteMark = bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0);
  const bool fourByteMark = bytes.size() >= 4 && (bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0 ||
                                                   bytes.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0);
  if (!twoByteMark && !fourByteMark) return lines;
  std::string line;
  for (std::size_t i = fourByteMark ? 4 : 2; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (bytes[i] != '\r') {
      line.push_back(bytes[i]);
    }
  }
  lines.push_back(line);
  return lines;
}

bool Logged(const QV::testing::ScopedLogCapture& capture, const wchar_t* text) {
  for (const std::wstring& message : capture.messages()) {
    if (message.find(text) != std::wstring::npos) return true;
  }
  return false;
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
  bool clean = false;
  bool fixed = false;
  bool reasonLogged = false;
  {
    QV::testing::ScopedLogCapture capture;
    clean = store.Scan({});
    fixed = store.Fix({});
    reasonLogged = Logged(capture, L"hosts file");
  }
  const std::string after = machine->sim_files().FileBytes(kHosts);

  // Not read in full: refused with its reason, a fault, never rewritten.
  if (!before.read || before.refusal != QV::TextFile::Refusal::kNone) {
    FUZZ_CHECK(before.refusal != QV::TextFile::Refusal::kNone);
    FUZZ_CHECK(!clean);
    FUZZ_CHECK(!fixed);
    FUZZ_CHECK(reasonLogged);
    FUZZ_CHECK(after == bytes);
    return 0;
  }
  // A clean file hides no entry of the resolver's view that the line rule rejects.
  if (clean) {
    for (const std::string& line : PlainLines(bytes)) {
      if (!QV::CouldBeResolverEntry(line.data(), line.size())) continue;
      FUZZ_CHECK(store.IsLineAcceptable(QV::MultiByteToWide(line.data(), static_cast<int>(line.size()), 0), L""));
    }
  }
  if (!fixed) {
    // A repair of a file read in full stops only for the resolver's view (of the file, or of a
    // rewrite that would need UTF-16): always with its reason, leaving the file as it was.
    FUZZ_CHECK(reasonLogged);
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
    // Compared as the UTF-16 units Windows holds: where wchar_t has 32 bits, a high and a low
    // surrogate that meet only once a line's carriage returns are dropped are two characters as
    // read and one as read back, the same units either way.
    const std::u16string old = QV::ToUtf16Units(before.lines[i]);
    const std::u16string now = QV::ToUtf16Units(rewritten.lines[i]);
    FUZZ_CHECK(now == old || now == u"#" + old);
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
