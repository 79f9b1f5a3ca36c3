// Text file decoding with and without a byte-order mark. What is read is never silently less
// than the file: a text with content reads as non-empty text without zero characters, or the
// reader says why it refused it; a read that fails always has its reason. A code page chosen by
// detection gives the bytes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_machine.h"
#include "os/sim/sim_machine.h"
#include "support/code_page.h"
#include "support/code_page_converter.h"
#include "support/text_decode.h"
#include "support/text_file.h"
#include "support/utf16_text.h"

namespace {

void CheckDetection(const std::string& bytes) {
  std::wstring text;
  std::uint32_t codePage = 0;
  if (!QV::DetectAndDecode(bytes.data(), bytes.size(), &text, &codePage)) {
    FUZZ_CHECK(text.empty());
    return;
  }
  if (bytes.empty()) return;
  FUZZ_CHECK(!text.empty());
  std::string back;
  bool ok = true;
  if (codePage == QV::kCodePageUtf16Le) {
    back = QV::Utf16UnitsToBytes(QV::ToUtf16Units(text), false);
  } else if (codePage == os::kCodePageUtf8) {
    back = QV::WideToUtf8(text);
  } else if (codePage < 1200 || (codePage > 1201 && codePage < 65000)) {
    back = QV::WideToMultiByte(text.data(), static_cast<int>(text.size()), codePage, &ok);
  } else {
    return;
  }
  FUZZ_CHECK(ok && back == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One simulated machine for the whole run: each input rewrites the files it reads.
  static os::sim::ScopedMachineForTesting& machine = *NewFuzzMachine();
  if (size > 0) machine->sim_text().SetAnsiCodePage(data[0] % 2 == 0 ? 1252 : 936);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckDetection(bytes);

  const std::wstring path = L"C:\\text.txt";
  machine->sim_files().PutFile(path, bytes);
  QV::TextFile file;
  FUZZ_CHECK(file.Open(path));
  std::wstring text;
  const bool read = file.ReadAll(&text);
  FUZZ_CHECK(text.find(L'\0') == std::wstring::npos);
  // Content of at least one whole character after the mark reads as text; a lone byte after a
  // UTF-16 mark is no character (a zero byte there is padding, anything else is refused).
  const bool utf16 = file.encoding() == QV::kEncodingUcs2Le || file.encoding() == QV::kEncodingUcs2Be;
  const std::size_t oneCharacter = static_cast<std::size_t>(file.markLength()) + (utf16 ? 2 : 1);
  if (read && file.refusal() == QV::TextFile::Refusal::kNone && size >= oneCharacter) {
    FUZZ_CHECK(!text.empty());
  }
  if (file.refusal() != QV::TextFile::Refusal::kNone) FUZZ_CHECK(text.empty());
  // Not read, no refusal: the caller could not tell the file from an empty one.
  if (!read) FUZZ_CHECK(file.refusal() != QV::TextFile::Refusal::kNone);
  file.Close();
  FUZZ_CHECK(machine->sim_files().OpenHandleCount() == 0);
  return 0;
}
