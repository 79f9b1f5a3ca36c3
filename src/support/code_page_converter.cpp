#include "support/code_page_converter.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "os/machine.h"
#include "support/code_page.h"
#include "support/utf16_text.h"

namespace QV {
namespace {

constexpr std::uint32_t kNoCodePage = 0xFFFF;

const struct {
  const wchar_t* name;
  std::uint32_t codePage;
} kEncodingNames[] = {
    {L"ANSI/OEM - Simplified Chinese (PRC, Singapore)", 936},
    {L"ANSI/OEM - Traditional Chinese", 950},
    {L"UCS-2-LE", 1200},
    {L"UCS-2-BE", 1201},
    {L"Windows XP: GB18030 Simplified Chinese (4 Byte)", 54936},
    {L"UTF-7", 65000},
    {L"UTF-8", 65001},
    {L"UTF-32-LE", 65005},
    {L"UTF-32-BE", 65006},
};

bool IsUtf16(std::uint32_t codePage) { return codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be; }

bool Fail(int error) {
  errno = error;
  return false;
}

// The code page a name stands for: the system ANSI code page for the empty name.
bool ResolveName(const std::wstring& name, std::uint32_t* codePage) {
  if (name.empty()) {
    *codePage = os::CurrentMachine().text().GetACP();
    return true;
  }
  *codePage = CodePageOfEncodingName(name);
  return *codePage != 0;
}

// Whether the system converts from the code page at all (a size query on one byte).
bool SystemAccepts(std::uint32_t codePage) {
  if (IsUtf16(codePage)) return true;
  const char probe = 'a';
  return os::CurrentMachine().text().MultiByteToWideChar(codePage, &probe, 1, nullptr, 0) > 0;
}

// UTF-16 text from an 8-bit code page. A conversion the system refuses gives no characters,
// which the converter hands on as an empty result.
std::u16string EightBitToUtf16(std::uint32_t source, const char* bytes, std::size_t count) {
  bool ok = true;
  const std::wstring text = MultiByteToWide(bytes, static_cast<int>(count), source, &ok);
  return ok ? ToUtf16Units(text) : std::u16string();
}

// Bytes of an 8-bit code page from UTF-16 text; empty when the system converts nothing.
std::string Utf16ToEightBit(const std::u16string& units, std::uint32_t target) {
  if (units.empty()) return std::string();
  const std::wstring text = FromUtf16Units(units.data(), units.size());
  os::Text& system = os::CurrentMachine().text();
  const int length = static_cast<int>(text.size());
  const int needed = system.WideCharToMultiByte(target, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  const int written = system.WideCharToMultiByte(target, text.data(), length, &bytes[0], needed);
  if (written <= 0 || written > needed) return std::string();
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
}

// Leaves text as a round trip through UTF-16 units would: where wide characters are wider than
// UTF-16 units, a value beyond Unicode becomes U+FFFD and a high surrogate followed by a low one
// joins into one character. Done in place.
void NormalizeAsUtf16Units(std::wstring* text) {
  if (sizeof(wchar_t) == 2) return;
  auto changes = [](wchar_t c) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    return (code >= 0xD800 && code < 0xDC00) || code > 0x10FFFF;
  };
  std::size_t kept = static_cast<std::size_t>(std::find_if(text->begin(), text->end(), changes) - text->begin());
  for (std::size_t i = kept; i < text->size(); ++i) {
    const std::uint32_t code = static_cast<std::uint32_t>((*text)[i]);
    const std::uint32_t next = i + 1 < text->size() ? static_cast<std::uint32_t>((*text)[i + 1]) : 0;
    if (code >= 0xD800 && code < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
      (*text)[kept++] = static_cast<wchar_t>(0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else {
      (*text)[kept++] = code > 0x10FFFF ? static_cast<wchar_t>(0xFFFD) : (*text)[i];
    }
  }
  text->resize(kept);
}

}  // namespace

const wchar_t* EncodingNameOfId(int id) {
  switch (id) {
    case 1: case 2: return L"ANSI/OEM - Simplified Chinese (PRC, Singapore)";
    case 3: return L"Windows XP: GB18030 Simplified Chinese (4 Byte)";
    case 4: return L"ANSI/OEM - Traditional Chinese";
    case 5: return L"UTF-7";
    case 6: return L"UTF-8";
    case 7: case 9: case 13: case 15: return L"UCS-2-LE";
    case 8: case 14: return L"UCS-2-BE";
    case 10: case 12: case 16: case 18: return L"UTF-32-LE";
    case 11: case 17: return L"UTF-32-BE";
    default: return L"";
  }
}

std::uint32_t CodePageOfEncodingName(const std::wstring& name) {
  for (const auto& entry : kEncodingNames) {
    if (name == entry.name) return entry.codePage;
  }
  return 0;
}

bool OpenConverter(CodePageConverter* converter, const std::wstring& targetName, const std::wstring& sourceName) {
  converter->opened = false;
  converter->pair = 0xFFFFFFFFu;
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  if (!ResolveName(sourceName, &source) || !ResolveName(targetName, &target)) return Fail(EINVAL);
  if (source > 0xFFFE || target > 0xFFFE) return Fail(EINVAL);
  if (!SystemAccepts(source) || !SystemAccepts(target)) return Fail(EINVAL);
  converter->pair = (source << 16) | target;
  converter->opened = true;
  return true;
}

bool OpenConverterById(CodePageConverter* converter, int targetId, int sourceId) {
  return OpenConverter(converter, EncodingNameOfId(targetId), EncodingNameOfId(sourceId));
}

bool ConvertBytes(const CodePageConverter& converter, const char* bytes, std::size_t count, std::string* out) {
  if (!converter.opened) return Fail(EBADF);
  if (bytes == nullptr || count == 0) return Fail(EINVAL);
  if (count > static_cast<std::size_t>(INT_MAX / 4)) return Fail(EINVAL);
  const std::uint32_t source = converter.pair >> 16;
  const std::uint32_t target = converter.pair & 0xFFFF;
  if (source == kNoCodePage || target == kNoCodePage) return Fail(EINVAL);
  if (source == target) {
    out->assign(bytes, count);
    return true;
  }
  if (IsUtf16(source) && IsUtf16(target)) {
    std::string swapped(bytes, count);
    for (std::size_t i = 0; i + 1 < count; i += 2) std::swap(swapped[i], swapped[i + 1]);
    *out = swapped;
    return true;
  }
  // From here on a conversion that yields nothing, also one the system refuses, gives an empty
  // output and success.
  if (IsUtf16(source)) {
    if (count % 2 != 0) return Fail(EILSEQ);
    *out = Utf16ToEightBit(BytesToUtf16Units(bytes, count, source == kCodePageUtf16Be), target);
    return true;
  }
  std::u16string units = EightBitToUtf16(source, bytes, count);
  if (!IsUtf16(target)) {
    *out = Utf16ToEightBit(units, target);
    return true;
  }
  if (!units.empty()) units.push_back(u'\0');
  *out = Utf16UnitsToBytes(units, target == kCodePageUtf16Be);
  return true;
}

bool ConvertToWide(const CodePageConverter& converter, const char* bytes, std::size_t count, std::wstring* out) {
  if (!converter.opened) return Fail(EBADF);
  const std::uint32_t target = converter.pair & 0xFFFF;
  if (!IsUtf16(target)) return Fail(EINVAL);
  const std::uint32_t source = converter.pair >> 16;
  if (!IsUtf16(source) && source != kNoCodePage) {
    // From an 8-bit code page the wide text is what the system's conversion gives, up to its
    // first zero character: no UTF-16 bytes in between, so a large text is held once. A
    // conversion the system refuses gives an empty text and success, as ConvertBytes does.
    if (bytes == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX / 4)) return Fail(EINVAL);
    std::wstring wide = MultiByteToWide(bytes, static_cast<int>(count), source);
    const std::size_t end = wide.find(L'\0');
    if (end != std::wstring::npos) wide.resize(end);
    NormalizeAsUtf16Units(&wide);
    out->swap(wide);
    return true;
  }
  std::string converted;
  if (!ConvertBytes(converter, bytes, count, &converted)) return false;
  const std::u16string units = BytesToUtf16Units(converted.data(), converted.size(), target == kCodePageUtf16Be);
  const std::size_t end = units.find(u'\0');
  *out = FromUtf16Units(units.data(), end == std::u16string::npos ? units.size() : end);
  return true;
}

void CloseConverter(CodePageConverter* converter) {
  converter->opened = false;
  converter->pair = 0xFFFFFFFFu;
}

}  // namespace QV
