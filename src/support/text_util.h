// Wide-string helpers shared by the items, the logger and the path operations: formatting,
// case-insensitive comparison, replacing, trimming, substrings and splitting. Case folding is
// ASCII-only, as the C locale folds, so every build agrees, except in the helpers that say they
// fold every letter.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QV {

// printf-style formatting with the C library's wide formatter (%ls for a wide string). Replaces
// out; an empty or null format leaves it unchanged, and a formatting error empties it.
void FormatString(std::wstring& out, const wchar_t* format, ...);
void FormatStringV(std::wstring& out, const wchar_t* format, va_list args);

enum FormatResult : int { kFormatOk = 0, kFormatTruncated = 1, kFormatInvalid = -1 };

// Bounded formatting into buffer: at most capacity - 1 characters, always terminated. A capacity
// of 0 or of 0x80000000 and above is invalid.
int FormatToBuffer(wchar_t* buffer, std::size_t capacity, const wchar_t* format, va_list args);

// Decimal digits of value, with "-" when negative, terminated; buffer holds 21 characters.
constexpr std::size_t kInt64DecimalChars = 21;
void Int64ToDecimal(wchar_t* buffer, std::int64_t value);

wchar_t ToUpperAscii(wchar_t c);
wchar_t ToLowerAscii(wchar_t c);

// Compares at most count characters, upper-cased; stops with 0 at a's terminator. Returns the
// difference of the first two differing upper-cased characters, 0 when equal.
int CompareNoCase(const wchar_t* a, const wchar_t* b, std::size_t count);
// Equal terminated strings, each pair of characters compared as is, then upper-cased.
bool EqualsNoCase(const wchar_t* a, const wchar_t* b);
inline bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && EqualsNoCase(a.c_str(), b.c_str());
}
void ToLowerInPlace(std::wstring& text);

// Case folding by Unicode's simple case mapping for every letter, as the system maps it (through
// the machine's text part); ASCII text takes a path of its own with the same result. The hosts
// file's line rule folds this way.
void ToLowerLettersInPlace(std::wstring& text);
void ToUpperLettersInPlace(std::wstring& text);
// Equal terminated strings, each pair of characters compared as is, then in upper case.
bool EqualsIgnoringLetterCase(const wchar_t* a, const wchar_t* b);
inline bool EqualsIgnoringLetterCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && EqualsIgnoringLetterCase(a.c_str(), b.c_str());
}

// Whether needle occurs in haystack without regard to ASCII case (an empty needle always does).
bool ContainsNoCase(const std::wstring& haystack, const std::wstring& needle);
bool ContainsNoCase(const std::string& haystack, const std::string& needle);

// Replaces every occurrence of from by to, left to right, resuming after the inserted text.
// Nothing happens when from or to is null or from is empty.
void ReplaceAll(std::wstring& text, const wchar_t* from, const wchar_t* to);

// Remove every "\" and "/" at the start, respectively the end.
void TrimLeadingSeparators(std::wstring& text);
void TrimTrailingSeparators(std::wstring& text);
bool IsPathSeparator(wchar_t c);

// Empty when position is negative or outside text; count -1, or one past the end, takes the rest.
std::wstring SafeSubstring(const std::wstring& text, int position, int count);

// Pieces between line feeds: every line feed ends a piece, an empty one included; the text after
// the last line feed is a piece only when not empty. Carriage returns are ordinary characters.
std::vector<std::wstring> SplitLines(const std::wstring& text);
// The same rule with "-".
std::vector<std::string> SplitOnDash(const std::string& text);

}  // namespace QV
