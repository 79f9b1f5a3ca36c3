// Decoding bytes of unknown encoding into wide text: a code page is accepted only when the bytes
// survive the round trip through it unchanged and the system agrees that it can hold the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QV {

class MultiLanguage;

// Empty input gives the empty text, code page 0 and true. Input with a zero byte is taken as
// UTF-16LE; otherwise MLang's candidates are tried in order (1252 and 850 last, the ANSI code
// page first), or the ANSI code page alone when MLang proposes none. When MLang cannot be asked
// (the object cannot be created, its detection fails, or an outbound test it was asked could not
// be made), the ANSI code page is taken when the bytes survive the round trip through it.
bool DetectAndDecode(const char* bytes, std::size_t count, std::wstring* text, std::uint32_t* codePage);

// Decodes with one code page (0: the ANSI code page); false, with the text emptied, when the
// bytes do not survive the round trip or the outbound test fails.
bool DecodeWithCodePage(const char* bytes, std::size_t count, std::uint32_t codePage, std::wstring* text);
bool DecodeWithCodePage(MultiLanguage& multiLanguage, const char* bytes, std::size_t count, std::uint32_t codePage,
                        std::wstring* text);

// Candidates in the order they are tried: with two or more, 1252 and then 850 move to the end,
// and the ANSI code page, when present, moves to the front.
void OrderCandidates(std::uint32_t ansiCodePage, std::vector<std::uint32_t>* codePages);

}  // namespace QV
