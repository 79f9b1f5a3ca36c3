#include "support/text_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "os/machine.h"
#include "support/code_page_converter.h"
#include "support/multi_language.h"
#include "support/text_decode.h"
#include "support/utf16_text.h"

namespace QV {
namespace {

// Whether bytes of a marked encoding hold a zero character: one whole code unit of zero bytes.
bool HoldsZeroCharacter(const char* bytes, std::size_t count, int encoding) {
  const std::size_t unit =
      encoding == kEncodingUcs2Be ? 2 : (encoding == kEncodingUtf32Le || encoding == kEncodingUtf32Be ? 4 : 1);
  for (std::size_t at = 0; at + unit <= count; at += unit) {
    bool zero = true;
    for (std::size_t k = 0; k < unit; ++k) zero = zero && bytes[at + k] == '\0';
    if (zero) return true;
  }
  return false;
}

struct Mark {
  const char* bytes;
  int length;
  int encoding;
};

// Longest marks first: FF FE 00 00 is UTF-32LE, FF FE alone UTF-16LE.
constexpr Mark kMarks[] = {
    {"\xFF\xFE\x00\x00", 4, kEncodingUtf32Le}, {"\x00\x00\xFE\xFF", 4, kEncodingUtf32Be},
    {"\xEF\xBB\xBF", 3, kEncodingUtf8},        {"\xFF\xFE", 2, kEncodingUcs2Le},
    {"\xFE\xFF", 2, kEncodingUcs2Be},
};

int EncodingOfCodePage(std::uint32_t codePage) {
  switch (codePage) {
    case 65000: return kEncodingUtf7;
    case 65001: return kEncodingUtf8;
    case 65005: return kEncodingUtf32Le;
    case 65006: return kEncodingUtf32Be;
    case 54936: return kEncodingGb18030;
    case 1201: return kEncodingUcs2Be;
    case 1200: return kEncodingUcs2Le;
    case 936: return 2;
    case 950: return 4;
    default: return kEncodingUndetermined;
  }
}

}  // namespace

bool TextFile::Open(const std::wstring& path) {
  Close();
  os::Files& files = os::CurrentMachine().files();
  os::UniqueFileHandle file(files.CreateFile(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting, 0));
  if (!file) return false;
  unsigned char head[4] = {0, 0, 0, 0};
  int count = 0;
  for (; count < 4; ++count) {
    std::uint32_t read = 0;
    if (!files.ReadFile(file.get(), &head[count], 1, &read) || read != 1) break;
  }
  markLength_ = 0;
  encoding_ = kEncodingNone;
  for (const Mark& mark : kMarks) {
    if (count < mark.length) continue;
    bool matches = true;
    for (int i = 0; i < mark.length; ++i) matches = matches && head[i] == static_cast<unsigned char>(mark.bytes[i]);
    if (matches) {
      markLength_ = mark.length;
      encoding_ = mark.encoding;
      break;
    }
  }
  file_ = std::move(file);
  ok_ = true;
  return true;
}

bool TextFile::ReadAll(std::wstring* text) {
  ok_ = false;
  refusal_ = Refusal::kNone;
  if (!file_) return false;
  os::Files& files = os::CurrentMachine().files();
  std::uint64_t size = 0;
  if (!files.GetFileSize(file_.get(), &size)) return false;
  if (size > kMaxSize) {
    refusal_ = Refusal::kTooLarge;
    return false;
  }
  text->clear();
  if (size <= static_cast<std::uint64_t>(markLength_)) {
    ok_ = true;
    return true;
  }
  const std::uint32_t wanted = static_cast<std::uint32_t>(size) - static_cast<std::uint32_t>(markLength_);
  if (!files.SetFilePointer(file_.get(), markLength_, os::kFileBegin, nullptr)) return false;
  std::vector<char> data(static_cast<std::size_t>(wanted) + 2, '\0');
  std::uint32_t read = 0;
  if (!files.ReadFile(file_.get(), data.data(), wanted, &read) || read > wanted) return false;
  if (read == 0) {
    ok_ = true;
    return true;
  }
  if (encoding_ == kEncodingUcs2Le) {
    // The text runs to its first zero character; an odd last byte pairs with the zero padding
    // after the data.
    std::u16string units = BytesToUtf16Units(data.data(), read + read % 2, false);
    const std::size_t zero = units.find(u'\0');
    units.resize(std::min(units.size(), zero));
    // Only text that fills the file's whole characters counts. Text that stops short at a zero
    // character, or a file that holds more than its whole characters, is refused: what lies
    // beyond would be hidden from the reader.
    const std::uint64_t whole = (size - static_cast<std::uint64_t>(markLength_)) / 2;
    if (units.size() == whole) {
      *text = FromUtf16Units(units.data(), units.size());
    } else {
      refusal_ = units.size() < whole && zero != std::u16string::npos ? Refusal::kZeroCharacter : Refusal::kIncomplete;
    }
    ok_ = true;
    return true;
  }
  if (encoding_ == kEncodingUcs2Be && read % 2 != 0) {
    // As for UTF-16LE above: a text that cannot fill the file reads as empty.
    refusal_ = Refusal::kIncomplete;
    ok_ = true;
    return true;
  }
  if (encoding_ != kEncodingNone) {
    CodePageConverter converter;
    const bool converted = OpenConverterById(&converter, kEncodingUcs2Le, encoding_) &&
                           ConvertToWide(converter, data.data(), read, text);
    CloseConverter(&converter);
    if (converted) {
      // As for UTF-16LE above: text with a zero character inside reads as empty.
      if (HoldsZeroCharacter(data.data(), read, encoding_)) {
        text->clear();
        refusal_ = Refusal::kZeroCharacter;
      }
      ok_ = true;
      return true;
    }
    text->clear();
  }
  ComSession com;
  std::uint32_t codePage = 0;
  std::wstring decoded;
  if (!DetectAndDecode(data.data(), read, &decoded, &codePage)) {
    // Unmarked bytes with a zero byte are read as UTF-16LE; when that fails (a zero unit, an odd
    // length, or no code page holds them), the zero is a character of the text.
    if (std::memchr(data.data(), 0, read) != nullptr) refusal_ = Refusal::kZeroCharacter;
    return false;
  }
  detectedCodePage_ = static_cast<std::int32_t>(codePage);
  *text = decoded;
  encoding_ = EncodingOfCodePage(codePage);
  ok_ = true;
  return true;
}

void TextFile::Close() {
  file_.reset();
  encoding_ = kEncodingUndetermined;
  ok_ = true;
  markLength_ = 0;
  refusal_ = Refusal::kNone;
}

}  // namespace QV
