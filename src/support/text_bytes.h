// The text file reader's rules over bytes already read: the byte-order mark at the start of a file
// names UTF-8, UTF-16 or UTF-32 of either byte order; the bytes after it decode by that encoding,
// and bytes without a mark (or that the converter cannot take) by detection. Each encoding has
// its own function. The reader (text_file.h) reads the file and hands its bytes here; a writer
// asks here how its bytes will be read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QV {

// Why a file with content gave no text: too large to be read; a zero character inside, which
// ends the text for every reader of it and so could hide what follows; text that does not fill
// the file (an odd UTF-16 byte count, a short read); the file's bytes could not be read; or no
// code page decodes them.
enum class TextRefusal { kNone, kTooLarge, kZeroCharacter, kIncomplete, kUnreadable, kUndecodable };

struct ByteOrderMark {
  int length = 0;    // 0, 2, 3 or 4
  int encoding = 0;  // kEncodingNone without a mark
};

// The mark at the start of count bytes (at most four are looked at).
ByteOrderMark FindByteOrderMark(const unsigned char* head, std::size_t count);

// What the reader made of the bytes after a mark.
struct DecodedText {
  bool ok = false;  // the reader's result; true with a refusal where the text reads as empty
  std::wstring text;
  TextRefusal refusal = TextRefusal::kNone;
  int encoding = 0;                // the mark's, or the one detection found
  std::int32_t codePage = -1;      // the code page detection chose, -1 without detection
};

// Decodes the count bytes after the mark. Detection runs inside a COM session of its own.
void DecodeAfterMark(const ByteOrderMark& mark, const char* data, std::size_t count, DecodedText* decoded);

// The whole bytes of a file as the reader reads them back: the mark, then the rest.
DecodedText DecodeFileBytes(const std::string& bytes);

}  // namespace QV
