#include "support/text_bytes.h"

#include <algorithm>
#include <cstring>

#include "support/code_page_converter.h"
#include "support/multi_language.h"
#include "support/text_decode.h"
#include "support/utf16_text.h"

namespace QV {
namespace {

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

// UTF-16LE after its mark, taken directly. Only text that fills the file's whole characters
// counts: text that stops short at a zero character, or a lone last byte other than zero (which
// would pair with the zero padding after the data), is refused, since what lies beyond would be
// hidden. Either way the result is true, with the empty text when refused.
void DecodeUtf16Le(const char* data, std::size_t count, DecodedText* decoded) {
  const std::u16string units = BytesToUtf16Units(data, count, false);
  decoded->ok = true;
  if (units.find(u'\0') != std::u16string::npos) {
    decoded->refusal = TextRefusal::kZeroCharacter;
  } else if (count % 2 != 0 && data[count - 1] != '\0') {
    decoded->refusal = TextRefusal::kIncomplete;
  } else {
    decoded->text = FromUtf16Units(units.data(), units.size());
  }
}

// Through the converter from the mark's encoding to UTF-16LE; false when the converter cannot
// take it (UTF-32). Text with a zero character inside reads as empty, as for UTF-16LE.
bool DecodeThroughConverter(int encoding, const char* data, std::size_t count, DecodedText* decoded) {
  CodePageConverter converter;
  const bool converted =
      OpenConverterById(&converter, kEncodingUcs2Le, encoding) && ConvertToWide(converter, data, count, &decoded->text);
  CloseConverter(&converter);
  if (!converted) {
    decoded->text.clear();
    return false;
  }
  if (HoldsZeroCharacter(data, count, encoding)) {
    decoded->text.clear();
    decoded->refusal = TextRefusal::kZeroCharacter;
  }
  decoded->ok = true;
  return true;
}

// UTF-16BE after its mark: an odd byte count cannot fill the file and reads as empty.
bool DecodeUtf16Be(const char* data, std::size_t count, DecodedText* decoded) {
  if (count % 2 != 0) {
    decoded->refusal = TextRefusal::kIncomplete;
    decoded->ok = true;
    return true;
  }
  return DecodeThroughConverter(kEncodingUcs2Be, data, count, decoded);
}

// Bytes without a mark, or that the converter could not take: the code page is detected.
void DecodeDetected(const char* data, std::size_t count, DecodedText* decoded) {
  ComSession com;
  std::uint32_t codePage = 0;
  std::wstring text;
  if (!DetectAndDecode(data, count, &text, &codePage)) {
    // Unmarked bytes with a zero byte are read as UTF-16LE; when that fails (a zero unit, an odd
    // length, or no code page holds them), the zero is a character of the text.
    decoded->refusal = std::memchr(data, 0, count) != nullptr ? TextRefusal::kZeroCharacter : TextRefusal::kUndecodable;
    decoded->ok = false;
    return;
  }
  decoded->codePage = static_cast<std::int32_t>(codePage);
  decoded->text.swap(text);
  decoded->encoding = EncodingOfCodePage(codePage);
  decoded->ok = true;
}

}  // namespace

ByteOrderMark FindByteOrderMark(const unsigned char* head, std::size_t count) {
  ByteOrderMark found;
  found.encoding = kEncodingNone;
  for (const Mark& mark : kMarks) {
    if (count < static_cast<std::size_t>(mark.length)) continue;
    if (std::memcmp(head, mark.bytes, static_cast<std::size_t>(mark.length)) == 0) {
      found.length = mark.length;
      found.encoding = mark.encoding;
      break;
    }
  }
  return found;
}

void DecodeAfterMark(const ByteOrderMark& mark, const char* data, std::size_t count, DecodedText* decoded) {
  decoded->ok = false;
  decoded->text.clear();
  decoded->refusal = TextRefusal::kNone;
  decoded->encoding = mark.encoding;
  decoded->codePage = -1;
  if (count == 0) {
    decoded->ok = true;
    return;
  }
  switch (mark.encoding) {
    case kEncodingUcs2Le:
      DecodeUtf16Le(data, count, decoded);
      return;
    case kEncodingUcs2Be:
      if (DecodeUtf16Be(data, count, decoded)) return;
      break;
    case kEncodingNone:
      break;
    default:
      if (DecodeThroughConverter(mark.encoding, data, count, decoded)) return;
      break;
  }
  DecodeDetected(data, count, decoded);
}

DecodedText DecodeFileBytes(const std::string& bytes) {
  const ByteOrderMark mark =
      FindByteOrderMark(reinterpret_cast<const unsigned char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4));
  DecodedText decoded;
  const std::size_t length = static_cast<std::size_t>(mark.length);
  DecodeAfterMark(mark, bytes.data() + length, bytes.size() - length, &decoded);
  return decoded;
}

}  // namespace QV
