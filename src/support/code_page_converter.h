// A converter between two encodings, opened by encoding name (or by the small identifiers the
// text file reader uses) and then converting byte buffers. The two UTF-16 code pages are 1200
// (little-endian) and 1201 (big-endian); every other code page is an 8-bit one here. Failures
// leave the C library's error number: EINVAL for an unknown name or a code page the system
// rejects, EILSEQ for an odd UTF-16 byte count, EBADF for a converter that is not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QV {

constexpr std::uint32_t kCodePageUtf16Le = 1200;
constexpr std::uint32_t kCodePageUtf16Be = 1201;

struct CodePageConverter {
  std::uint32_t pair = 0xFFFFFFFFu;  // source code page in the high half, target in the low half
  bool opened = false;
};

// Encoding identifiers of the reader: those a byte-order mark gives, and "not determined".
enum EncodingId : int {
  kEncodingNone = 0,
  kEncodingGb18030 = 3,
  kEncodingUtf7 = 5,
  kEncodingUtf8 = 6,
  kEncodingUcs2Be = 8,
  kEncodingUcs2Le = 9,
  kEncodingUtf32Be = 11,
  kEncodingUtf32Le = 12,
  kEncodingUndetermined = 19,
};

// The encoding name an identifier stands for; the empty name is the system ANSI code page.
const wchar_t* EncodingNameOfId(int id);
// The code page of a name in the converter's table, or 0 when the name is not there.
std::uint32_t CodePageOfEncodingName(const std::wstring& name);

bool OpenConverter(CodePageConverter* converter, const std::wstring& targetName, const std::wstring& sourceName);
bool OpenConverterById(CodePageConverter* converter, int targetId, int sourceId);
// Converts count bytes; out is replaced on success. A UTF-16 result ends in one zero unit.
bool ConvertBytes(const CodePageConverter& converter, const char* bytes, std::size_t count, std::string* out);
// Converts to UTF-16 (the converter's target must be 1200 or 1201) and takes the text up to its
// first zero character.
bool ConvertToWide(const CodePageConverter& converter, const char* bytes, std::size_t count, std::wstring* out);
void CloseConverter(CodePageConverter* converter);

}  // namespace QV
