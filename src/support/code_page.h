// Conversions between wide text and 8-bit text in a code page: the system ANSI code page (0) and
// UTF-8 (65001). Short texts go through stack buffers, longer ones through the heap; both give the
// same result. Invalid input becomes the replacement character and what a code page cannot hold
// its default character; a failed conversion gives an empty text and clears ok.
#pragma once

#include <cstdint>
#include <string>

namespace QV {

// Bytes of the system ANSI code page up to the terminator.
std::wstring AnsiToWide(const char* text);
// length -1 converts up to the terminator.
std::wstring MultiByteToWide(const char* bytes, int length, std::uint32_t codePage, bool* ok = nullptr);
std::wstring Utf8ToWide(const std::string& text);

std::string WideToMultiByte(const wchar_t* text, int length, std::uint32_t codePage, bool* ok = nullptr);
std::string WideToAnsi(const std::wstring& text);
std::string WideToUtf8(const std::wstring& text);

}  // namespace QV
