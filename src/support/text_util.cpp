/*
 * Implements the wide-text helpers: printf-style formatting into a fixed buffer or into a string
 * that grows, signed decimal output, case mapping and comparison (ASCII or full-letter), search,
 * replacement, separator trimming, clamped substrings and splitting. Formatting goes from
 * FormatString through FormatStringV into FormatMeasured. Each attempt passes FormatMeasured a
 * fresh copy of the argument list, and FormatMeasured reports how long a truncated result must be
 * so the next buffer can be sized. Full-letter case mapping goes to the current machine's text
 * part only for text that is not all ASCII.
 */
#include "support/text_util.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>

#include "os/machine.h"
#include "support/wide_format_length.h"

namespace QV {
namespace {

// Results of up to 1023 characters fit here and need no heap buffer.
constexpr std::size_t kFormatStackChars = 1024;
constexpr std::size_t kMaxFormatCapacity = 0x80000000u;
constexpr int kMaxFormatAttempts = 1024;

// FormatToBuffer that also tells, for a truncated result, the length the whole text needs
// (or -1 when that is not known).
int FormatMeasured(wchar_t* buffer, std::size_t capacity, const wchar_t* format, va_list args, long long* needed) {
  *needed = -1;
  if (buffer == nullptr || format == nullptr || capacity == 0 || capacity >= kMaxFormatCapacity) return kFormatInvalid;
  va_list measureArgs;
  // The copy is taken before vswprintf consumes args, because WideFormatLength must walk the same
  // arguments again from the start.
  va_copy(measureArgs, args);
  const int written = std::vswprintf(buffer, capacity, format, args);
  if (written >= 0 && static_cast<std::size_t>(written) < capacity) {
    va_end(measureArgs);
    return kFormatOk;
  }
  // A count at or above capacity is the length the whole text needs, so it is used directly.
  if (written >= 0) {
    *needed = written;
  } else {
    // -1 stands for truncation and for errors alike in some C libraries.
    const int length = WideFormatLength(format, measureArgs);
    // Only a measured length that really exceeds the capacity confirms truncation. A failing or
    // fitting measurement leaves needed at -1, and the call is then treated as a formatting error.
    if (length >= 0 && static_cast<std::size_t>(length) >= capacity) *needed = length;
  }
  va_end(measureArgs);
  if (*needed < 0) {
    // On error the buffer holds an empty string, not the partial text vswprintf left behind.
    buffer[0] = L'\0';
    return kFormatInvalid;
  }
  // Terminating the last slot leaves exactly capacity - 1 characters, e.g. "abcd" for capacity 5.
  buffer[capacity - 1] = L'\0';
  return kFormatTruncated;
}

}  // namespace

int FormatToBuffer(wchar_t* buffer, std::size_t capacity, const wchar_t* format, va_list args) {
  long long needed = 0;
  return FormatMeasured(buffer, capacity, format, args, &needed);
}

void FormatStringV(std::wstring& out, const wchar_t* format, va_list args) {
  if (format == nullptr || format[0] == L'\0') return;
  wchar_t stackBuffer[kFormatStackChars];
  long long needed = 0;
  va_list attemptArgs;
  // Each attempt formats from its own va_copy, because a va_list that vswprintf has consumed
  // cannot be walked again.
  va_copy(attemptArgs, args);
  int result = FormatMeasured(stackBuffer, kFormatStackChars, format, attemptArgs, &needed);
  va_end(attemptArgs);
  if (result == kFormatOk) {
    out.assign(stackBuffer);
    return;
  }
  // An invalid format empties out instead of keeping its old contents.
  if (result != kFormatTruncated) {
    out.clear();
    return;
  }
  // Grow by doubling; sizes the measured length shows too small are skipped, not tried.
  std::size_t capacity = kFormatStackChars;
  // Capacities run 2048, 4096, … up to 2^30, so the cap check ends the loop after 20 tries, long
  // before the attempt limit. With a measured need of 70002, every size up to 65536 is skipped and
  // 131072 is allocated once.
  for (int attempt = 0; attempt < kMaxFormatAttempts; ++attempt) {
    capacity *= 2;
    if (capacity >= kMaxFormatCapacity) break;
    // needed leaves out the terminator, so a capacity equal to it is still one short.
    if (needed >= 0 && static_cast<unsigned long long>(needed) >= capacity) continue;
    std::unique_ptr<wchar_t[]> heap(new wchar_t[capacity]);
    va_copy(attemptArgs, args);
    result = FormatMeasured(heap.get(), capacity, format, attemptArgs, &needed);
    va_end(attemptArgs);
    if (result == kFormatOk) {
      out.assign(heap.get());
      return;
    }
    // When a larger buffer fails outright, growing stops and out is emptied below.
    if (result != kFormatTruncated) break;
  }
  out.clear();
}

void FormatString(std::wstring& out, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatStringV(out, format, args);
  va_end(args);
}

// Digits are written least significant first into a scratch array, then copied reversed after an
// optional sign: -812 gives scratch "218" and output "-812". The longest result,
// "-9223372036854775808", is 20 characters plus the terminator.
void Int64ToDecimal(wchar_t* buffer, std::int64_t value) {
  wchar_t digits[kInt64DecimalChars];
  std::size_t count = 0;
  // Work on the magnitude as unsigned, so the most negative value has one too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // The do-while makes zero still emit "0".
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t at = 0;
  if (value < 0) buffer[at++] = L'-';
  while (count > 0) buffer[at++] = digits[--count];
  buffer[at] = L'\0';
}

wchar_t ToUpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }
wchar_t ToLowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

int CompareNoCase(const wchar_t* a, const wchar_t* b, std::size_t count) {
  // Identical pointers, two nulls included, compare equal; otherwise a null string sorts before
  // any text.
  if (a == b || count == 0) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  for (std::size_t i = 0; i < count; ++i) {
    const auto upperA = static_cast<std::uint32_t>(ToUpperAscii(a[i]));
    const auto upperB = static_cast<std::uint32_t>(ToUpperAscii(b[i]));
    // The result is the difference of the upper-cased values, so "abc" against "ABD" gives 'C' -
    // 'D'.
    if (upperA != upperB) return static_cast<int>(upperA) - static_cast<int>(upperB);
    // This point is reached only when the two characters are equal, so both strings end here
    // together.
    if (a[i] == L'\0') return 0;
  }
  return 0;
}

bool EqualsNoCase(const wchar_t* a, const wchar_t* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    // The raw comparison skips the mapping for identical characters. A terminator is upper-equal
    // only to a terminator, so strings of different lengths fail here.
    if (*a != *b && ToUpperAscii(*a) != ToUpperAscii(*b)) return false;
    if (*a == L'\0') return true;
  }
}

void ToLowerInPlace(std::wstring& text) {
  for (wchar_t& c : text) c = ToLowerAscii(c);
}

namespace {

bool IsAscii(wchar_t c) { return static_cast<std::uint32_t>(c) < 0x80; }

// Maps every letter of text; text of ASCII characters only is mapped without the system.
void MapLetters(std::wstring& text, os::LetterCase to) {
  // Empty text also takes this branch, so the system call below is always given at least one
  // character.
  if (std::all_of(text.begin(), text.end(), IsAscii)) {
    for (wchar_t& c : text) c = to == os::LetterCase::kUpper ? ToUpperAscii(c) : ToLowerAscii(c);
    return;
  }
  os::CurrentMachine().text().MapLetterCase(to, &text[0], text.size());
}

wchar_t UpperLetter(wchar_t c) {
  if (IsAscii(c)) return ToUpperAscii(c);
  // A single non-ASCII character is mapped through the system as a one-character buffer.
  os::CurrentMachine().text().MapLetterCase(os::LetterCase::kUpper, &c, 1);
  return c;
}

}  // namespace

void ToLowerLettersInPlace(std::wstring& text) { MapLetters(text, os::LetterCase::kLower); }
void ToUpperLettersInPlace(std::wstring& text) { MapLetters(text, os::LetterCase::kUpper); }

bool EqualsIgnoringLetterCase(const wchar_t* a, const wchar_t* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    if (*a != *b && UpperLetter(*a) != UpperLetter(*b)) return false;
    if (*a == L'\0') return true;
  }
}

namespace {

template <class Char>
Char FoldAscii(Char c) {
  // The narrow literals promote for wchar_t, so one template serves both std::string and
  // std::wstring.
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class String>
bool ContainsFolded(const String& haystack, const String& needle) {
  using Char = typename String::value_type;
  auto equal = [](Char x, Char y) { return FoldAscii(x) == FoldAscii(y); };
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), equal) != haystack.end();
}

// Each piece is built once from its range of the text: nothing is allocated per character.
template <class String>
std::vector<String> SplitOn(const String& text, typename String::value_type separator) {
  std::vector<String> pieces;
  std::size_t start = 0;
  // Each search resumes after the previous separator, and adjacent separators give an empty piece:
  // "x\n\ny" yields "x", "", "y".
  for (std::size_t end = text.find(separator); end != String::npos; end = text.find(separator, start)) {
    pieces.emplace_back(text, start, end - start);
    start = end + 1;
  }
  // A text ending in a separator adds no final empty piece, and empty text yields no pieces at
  // all.
  if (start < text.size()) pieces.emplace_back(text, start, String::npos);
  return pieces;
}

}  // namespace

bool ContainsNoCase(const std::wstring& haystack, const std::wstring& needle) {
  return ContainsFolded(haystack, needle);
}

bool ContainsNoCase(const std::string& haystack, const std::string& needle) { return ContainsFolded(haystack, needle); }

void ReplaceAll(std::wstring& text, const wchar_t* from, const wchar_t* to) {
  // An empty from would match at every position, so it is rejected along with the null arguments.
  if (from == nullptr || to == nullptr || from[0] == L'\0') return;
  const std::size_t fromLength = std::wcslen(from);
  const std::size_t toLength = std::wcslen(to);
  std::size_t at = text.find(from, 0, fromLength);
  if (at == std::wstring::npos) return;
  // One pass into a new text: replacing in place would move the rest of the text once per match.
  std::wstring result;
  result.reserve(text.size());
  std::size_t copied = 0;
  // Searching resumes in the original text after each match, so inserted text is never rescanned:
  // "aaa" with "a"→"aa" gives "aaaaaa".
  for (; at != std::wstring::npos; at = text.find(from, copied, fromLength)) {
    result.append(text, copied, at - copied);
    result.append(to, toLength);
    copied = at + fromLength;
  }
  result.append(text, copied, std::wstring::npos);
  text.swap(result);
}

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

void TrimLeadingSeparators(std::wstring& text) {
  std::size_t count = 0;
  while (count < text.size() && IsPathSeparator(text[count])) ++count;
  text.erase(0, count);
}

void TrimTrailingSeparators(std::wstring& text) {
  while (!text.empty() && IsPathSeparator(text.back())) text.pop_back();
}

std::wstring SafeSubstring(const std::wstring& text, int position, int count) {
  // A position equal to the size also returns empty, so substr never throws out_of_range.
  if (position < 0 || static_cast<std::size_t>(position) >= text.size()) return std::wstring();
  // Any negative count takes the rest, not only -1.
  if (count < 0) return text.substr(static_cast<std::size_t>(position));
  // substr clamps a count that runs past the end, so (4, 100) on "abcdef" gives "ef".
  return text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
}

std::vector<std::wstring> SplitLines(const std::wstring& text) { return SplitOn(text, L'\n'); }

std::vector<std::string> SplitOnDash(const std::string& text) { return SplitOn(text, '-'); }

}  // namespace QV
