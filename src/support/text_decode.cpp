/*
 * Turns bytes of unknown encoding into wide text by trying code pages one at a time and keeping
 * the first that passes its tests. DecodeWithCodePage sends each code page down one of three
 * paths: UTF-16LE is split into units directly, the Unicode code pages known to UnicodeEncodingId
 * go through the converter and back, and every other code page goes through MultiByteToWide and
 * back. MultiLanguage's outbound test is added for UTF-16LE and for 8-bit code pages other than
 * the ANSI one. DetectAndDecode asks one MultiLanguage object for candidates, orders them and
 * tries each in turn. When that object cannot answer, the ANSI code page is taken on the round
 * trip alone.
 */
#include "support/text_decode.h"

#include <algorithm>
#include <climits>

#include "os/machine.h"
#include "support/code_page.h"
#include "support/code_page_converter.h"
#include "support/multi_language.h"
#include "support/utf16_text.h"

namespace QV {
namespace {

constexpr std::uint32_t kUtf7 = 65000;
constexpr std::uint32_t kUtf8 = 65001;
constexpr std::uint32_t kUtf32Le = 65005;
constexpr std::uint32_t kUtf32Be = 65006;

// The reader's identifier of a Unicode code page that the converter handles, or 0.
int UnicodeEncodingId(std::uint32_t codePage) {
  // Any code page not listed gives 0, which sends DecodeWithCodePage down the 8-bit path.
  switch (codePage) {
    case kUtf7: return kEncodingUtf7;
    case kCodePageUtf16Be: return kEncodingUcs2Be;
    case kUtf8: return kEncodingUtf8;
    case kUtf32Le: return kEncodingUtf32Le;
    case kUtf32Be: return kEncodingUtf32Be;
    default: return 0;
  }
}

// Converts between an identifier's encoding and UTF-16LE in one direction.
bool Convert(int targetId, int sourceId, const char* bytes, std::size_t count, std::string* out) {
  CodePageConverter converter;
  if (!OpenConverterById(&converter, targetId, sourceId)) return false;
  const bool converted = ConvertBytes(converter, bytes, count, out);
  // The converter is closed whatever ConvertBytes returned, so no call leaves one open.
  CloseConverter(&converter);
  return converted;
}

// UTF-16LE needs an even byte count and no zero unit: "a\0\0\0" gives the units 'a' and 0 and
// fails. The text must then pass the outbound test against the ANSI code page, so this path also
// depends on MultiLanguage answering.
bool DecodeUtf16Le(MultiLanguage& multiLanguage, const char* bytes, std::size_t count, std::wstring* text) {
  if (count % 2 != 0) return false;
  const std::u16string units = BytesToUtf16Units(bytes, count, false);
  const std::size_t end = units.find(u'\0');
  if (end != std::u16string::npos) return false;
  *text = FromUtf16Units(units.data(), units.size());
  return multiLanguage.OutboundHas(*text, os::CurrentMachine().text().GetACP());
}

// Through the converter to UTF-16LE and back; the bytes must come back identical.
bool DecodeUnicode(int id, const char* bytes, std::size_t count, std::wstring* text) {
  std::string utf16;
  if (!Convert(kEncodingUcs2Le, id, bytes, count, &utf16)) return false;
  const std::u16string units = BytesToUtf16Units(utf16.data(), utf16.size(), false);
  // The text is cut at the first zero unit, or kept whole when there is none. Text that is empty,
  // or starts with a zero unit, is refused.
  const std::size_t end = std::min(units.find(u'\0'), units.size());
  if (end == 0) return false;
  const std::string body = Utf16UnitsToBytes(units.substr(0, end), false);
  std::string back;
  if (!Convert(id, kEncodingUcs2Le, body.data(), body.size(), &back)) return false;
  // Only the cut text is converted back, so a zero character inside makes back shorter than count
  // and fails the decode, instead of reading as the part before the zero.
  if (back.size() != count || back.compare(0, count, bytes, count) != 0) return false;
  *text = FromUtf16Units(units.data(), end);
  return true;
}

// Through the 8-bit code page to wide text and back; the bytes must come back identical.
bool RoundTrips(const char* bytes, std::size_t count, std::uint32_t codePage, std::wstring* decoded) {
  bool ok = true;
  *decoded = MultiByteToWide(bytes, static_cast<int>(count), codePage, &ok);
  // An empty decode of non-empty bytes counts as a failure, as does a false ok from the
  // conversion.
  if (!ok || decoded->empty()) return false;
  const std::string back = WideToMultiByte(decoded->data(), static_cast<int>(decoded->size()), codePage, &ok);
  // Re-encoding must give exactly the same bytes, so substituting decodes fail. A lead byte
  // without its trail byte under 936 is one such case.
  return ok && back.size() == count && back.compare(0, count, bytes, count) == 0;
}

bool DecodeEightBit(MultiLanguage& multiLanguage, const char* bytes, std::size_t count, std::uint32_t codePage,
                    std::wstring* text) {
  std::wstring decoded;
  if (!RoundTrips(bytes, count, codePage, &decoded)) return false;
  const std::uint32_t ansi = os::CurrentMachine().text().GetACP();
  // Only the ANSI code page itself skips the outbound test. Code page 0 decodes as ANSI but is not
  // equal to ansi, so it is tested against ansi. Any other code page is tested against itself.
  if (codePage != ansi && !multiLanguage.OutboundHas(decoded, codePage == 0 ? ansi : codePage)) return false;
  text->swap(decoded);
  return true;
}

// The ANSI code page on the round trip alone: the last fallback when the multi-language
// component cannot be asked (not created, or its detection or outbound test gives no answer).
bool DecodeAnsiUnasked(const char* bytes, std::size_t count, std::wstring* text, std::uint32_t* codePage) {
  std::wstring decoded;
  // The same size bound as DecodeWithCodePage applies. On failure the text is emptied and
  // *codePage is left untouched.
  if (count > static_cast<std::size_t>(INT_MAX / 4) || !RoundTrips(bytes, count, 0, &decoded)) {
    text->clear();
    return false;
  }
  text->swap(decoded);
  *codePage = 0;
  return true;
}

void MoveToEnd(std::vector<std::uint32_t>* codePages, std::uint32_t codePage) {
  auto found = std::find(codePages->begin(), codePages->end(), codePage);
  // Only the first occurrence moves to the back, and the rest keep their order. An absent code
  // page moves nothing.
  if (found != codePages->end()) std::rotate(found, found + 1, codePages->end());
}

}  // namespace

void OrderCandidates(std::uint32_t ansiCodePage, std::vector<std::uint32_t>* codePages) {
  if (codePages->size() < 2) return;
  // With ANSI 936, moving 1252 and then 850 turns {850, 1252, 65001} into {65001, 1252, 850},
  // leaving 850 last.
  MoveToEnd(codePages, 1252);
  MoveToEnd(codePages, 850);
  auto ansi = std::find(codePages->begin(), codePages->end(), ansiCodePage);
  // The rotate brings the ANSI code page to the front even when it is 1252 and was just moved
  // back.
  if (ansi != codePages->end() && ansi != codePages->begin()) std::rotate(codePages->begin(), ansi, ansi + 1);
}

bool DecodeWithCodePage(MultiLanguage& multiLanguage, const char* bytes, std::size_t count, std::uint32_t codePage,
                        std::wstring* text) {
  // Empty input succeeds for any code page, before any conversion or outbound test.
  if (count == 0) {
    text->clear();
    return true;
  }
  bool decoded = false;
  std::wstring result;
  // Larger inputs leave decoded false. The bound keeps the int cast of count in RoundTrips in
  // range.
  if (count <= static_cast<std::size_t>(INT_MAX / 4)) {
    if (codePage == kCodePageUtf16Le) {
      decoded = DecodeUtf16Le(multiLanguage, bytes, count, &result);
    } else if (const int id = UnicodeEncodingId(codePage)) {
      decoded = DecodeUnicode(id, bytes, count, &result);
    } else {
      decoded = DecodeEightBit(multiLanguage, bytes, count, codePage, &result);
    }
  }
  // The output is replaced only on success. On failure it is emptied, never left with earlier
  // contents.
  if (decoded) {
    text->swap(result);
  } else {
    text->clear();
  }
  return decoded;
}

bool DecodeWithCodePage(const char* bytes, std::size_t count, std::uint32_t codePage, std::wstring* text) {
  // A fresh MultiLanguage is made per call, whereas DetectAndDecode shares one across all its
  // attempts.
  MultiLanguage multiLanguage;
  return DecodeWithCodePage(multiLanguage, bytes, count, codePage, text);
}

bool DetectAndDecode(const char* bytes, std::size_t count, std::wstring* text, std::uint32_t* codePage) {
  if (count == 0) {
    text->clear();
    *codePage = 0;
    return true;
  }
  MultiLanguage multiLanguage;
  // Any zero byte commits to UTF-16LE with no fallback: no 8-bit code page is tried for such
  // bytes.
  if (std::find(bytes, bytes + count, '\0') != bytes + count) {
    if (!DecodeWithCodePage(multiLanguage, bytes, count, kCodePageUtf16Le, text)) return false;
    *codePage = kCodePageUtf16Le;
    return true;
  }
  std::vector<std::uint32_t> candidates;
  // CollectCandidates returning false means the component gave no answer.
  if (!multiLanguage.CollectCandidates(bytes, count, &candidates)) {
    return DecodeAnsiUnasked(bytes, count, text, codePage);
  }
  if (candidates.empty()) {
    *codePage = 0;
    // An empty list means the ANSI code page as code page 0, still under the outbound test. If
    // that fails, *codePage is already 0.
    if (DecodeWithCodePage(multiLanguage, bytes, count, 0, text)) return true;
  } else {
    OrderCandidates(os::CurrentMachine().text().GetACP(), &candidates);
    for (std::uint32_t candidate : candidates) {
      if (DecodeWithCodePage(multiLanguage, bytes, count, candidate, text)) {
        *codePage = candidate;
        return true;
      }
    }
  }
  // The component answered; only an outbound test it could not make leaves room for the ANSI
  // code page on the round trip alone.
  if (multiLanguage.outboundUnanswered()) return DecodeAnsiUnasked(bytes, count, text, codePage);
  // Every attempt failed on its own tests, so the text is emptied.
  text->clear();
  return false;
}

}  // namespace QV
