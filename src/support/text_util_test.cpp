/*
 * Unit tests for the text helpers, each pinning a rule that text_util.h states. They cover
 * formatting and its error handling, decimal output at the int64 limits, ASCII-only folding in
 * comparisons and search, replacement order, separator trimming, substring clamping and splitting.
 * Table-driven cases stream their input, so a failure names the case.
 */
#include "support/text_util.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace QV {
namespace {

using Texts = std::vector<std::wstring>;
using Bytes = std::vector<std::string>;

// FormatToBuffer takes a va_list, so this variadic wrapper builds one for the tests.
int Format(wchar_t* buffer, std::size_t capacity, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = FormatToBuffer(buffer, capacity, format, args);
  va_end(args);
  return result;
}

TEST(FormatStringTest, FormatsWideStringsNumbersAndHex) {
  std::wstring out = L"old";
  // %.2d and %.3d pad with zeros to at least 2 and 3 digits, giving "07" and "025".
  FormatString(out, L"[%ls] %d 0x%X %.2d-%.3d", L"\u4e2d\u6587", -12, 0xBEEFu, 7, 25);
  EXPECT_EQ(L"[\u4e2d\u6587] -12 0xBEEF 07-025", out);
}

TEST(FormatStringTest, EmptyOrNullFormatLeavesTargetUnchanged) {
  std::wstring out = L"kept";
  FormatString(out, L"");
  EXPECT_EQ(L"kept", out);
  FormatString(out, nullptr);
  EXPECT_EQ(L"kept", out);
}

TEST(FormatStringTest, LongResultsAreProducedWhole) {
  // Around the stack buffer's size and well past it: every length comes out whole.
  for (std::size_t length : {1023u, 1024u, 1025u, 2047u, 2048u, 5000u, 70000u}) {
    std::wstring text(length, L'x');
    text[0] = L'a';
    text[length - 1] = L'z';
    std::wstring out;
    FormatString(out, L"<%ls>", text.c_str());
    EXPECT_EQ(L"<" + text + L">", out) << length;
  }
}

TEST(FormatStringTest, OutsideTextIsNotInterpreted) {
  std::wstring out;
  // Only the format is parsed; the %n, %s and %d inside the argument text are copied literally.
  FormatString(out, L"%ls", L"100% %n %s %d");
  EXPECT_EQ(L"100% %n %s %d", out);
}

TEST(FormatToBufferTest, ReportsFitTruncationAndInvalidCapacity) {
  wchar_t buffer[8];
  // "abc1234" is 7 characters, which with the terminator exactly fills 8.
  EXPECT_EQ(kFormatOk, Format(buffer, 8, L"%ls%d", L"abc", 1234));
  EXPECT_EQ(std::wstring(L"abc1234"), buffer);

  // Filling with '#' shows which slots the truncated call writes.
  std::wmemset(buffer, L'#', 8);
  EXPECT_EQ(kFormatTruncated, Format(buffer, 5, L"%ls-%d", L"abcdef", 12));
  EXPECT_EQ(std::wstring(L"abcd"), buffer);  // capacity - 1 characters, terminated
  // "abcdef-12" would need 9 characters, but only slots 0 to 4 change; slot 5 keeps its '#'.
  EXPECT_EQ(L'#', buffer[5]);

  // A capacity of one holds only the terminator, and that still counts as truncation.
  EXPECT_EQ(kFormatTruncated, Format(buffer, 1, L"x"));
  EXPECT_EQ(std::wstring(), buffer);

  EXPECT_EQ(kFormatInvalid, Format(buffer, 0, L"x"));
  // These claimed sizes are rejected before any write, so the 8-character buffer is never reached.
  EXPECT_EQ(kFormatInvalid, Format(buffer, 0x80000000u, L"x"));
  EXPECT_EQ(kFormatInvalid, Format(buffer, 0xFFFFFFFFu, L"x"));
}

TEST(Int64ToDecimalTest, WritesSignedDecimal) {
  const struct {
    std::int64_t value;
    const wchar_t* text;
  } cases[] = {
      {0, L"0"},
      {812, L"812"},
      {-1, L"-1"},
      {INT64_MAX, L"9223372036854775807"},
      {INT64_MIN, L"-9223372036854775808"},
  };
  // The INT64_MIN case checks that unsigned negation yields 9223372036854775808, one more than
  // INT64_MAX.
  for (const auto& c : cases) {
    wchar_t buffer[kInt64DecimalChars];
    Int64ToDecimal(buffer, c.value);
    EXPECT_EQ(std::wstring(c.text), buffer);
  }
}

TEST(CompareNoCaseTest, ComparesUpperCasedWithinCount) {
  EXPECT_EQ(0, CompareNoCase(L"Name.EXE", L"name.exe", 8));
  // Only two characters are compared, so the differing third is never read.
  EXPECT_EQ(0, CompareNoCase(L"abc", L"abd", 2));
  // A count of zero gives equality without reading either string.
  EXPECT_EQ(0, CompareNoCase(L"abc", L"xyz", 0));
  const wchar_t* same = L"abc";
  EXPECT_EQ(0, CompareNoCase(same, same, 3));
  EXPECT_EQ(L'C' - L'D', CompareNoCase(L"abc", L"ABD", 3));
  // After upper-casing, 'B' - 'A' is 1.
  EXPECT_GT(CompareNoCase(L"b", L"A", 1), 0);
  // A shorter text differs at its terminator when the count covers the longer one.
  EXPECT_EQ(0 - static_cast<int>(L'E'), CompareNoCase(L"nam", L"name", 4));
  // The mirror case: 'E' minus the terminator's zero.
  EXPECT_EQ(static_cast<int>(L'E'), CompareNoCase(L"name", L"nam", 4));
  // Folding is ASCII-only: non-ASCII letters compare as they are.
  EXPECT_NE(0, CompareNoCase(L"\u00e9", L"\u00c9", 1));
}

TEST(EqualsNoCaseTest, WholeStringsWithoutRegardToAsciiCase) {
  EXPECT_TRUE(EqualsNoCase(L"Shell32.DLL", L"shell32.dll"));
  EXPECT_TRUE(EqualsNoCase(L"", L""));
  EXPECT_FALSE(EqualsNoCase(L"shell32.dll", L"shell32.dl"));
  EXPECT_FALSE(EqualsNoCase(L"a", nullptr));
  // U+00E9 and U+00C9 are a lower and upper pair outside ASCII, so they stay unequal here.
  EXPECT_FALSE(EqualsNoCase(L"\u00e9", L"\u00c9"));
  EXPECT_TRUE(EqualsNoCase(std::wstring(L"Ole32.dll"), std::wstring(L"OLE32.DLL")));
  // The string overload returns false on different sizes before comparing any characters.
  EXPECT_FALSE(EqualsNoCase(std::wstring(L"Ole32"), std::wstring(L"OLE32.DLL")));
}

TEST(ContainsNoCaseTest, FindsAsciiCaseInsensitively) {
  EXPECT_TRUE(ContainsNoCase(std::wstring(L"Intel(R) Wireless WiFi Link"), std::wstring(L"WIRELESS")));
  // An empty needle counts as found.
  EXPECT_TRUE(ContainsNoCase(std::wstring(L"abc"), std::wstring()));
  EXPECT_FALSE(ContainsNoCase(std::wstring(L"VMware Virtual Ethernet"), std::wstring(L"wireless")));
  EXPECT_FALSE(ContainsNoCase(std::wstring(L"ab"), std::wstring(L"abc")));
  EXPECT_TRUE(ContainsNoCase(std::string("Microsoft Loopback Adapter"), std::string("LOOPBACK")));
  // Only letters fold, so "32" against "64" still differs.
  EXPECT_FALSE(ContainsNoCase(std::string("TAP-Win32"), std::string("tap-win64")));
}

TEST(ToLowerInPlaceTest, LowersAsciiOnly) {
  std::wstring text = L"AbC.EXE \u00c9\u4e2d";
  ToLowerInPlace(text);
  // Only ASCII letters change; U+00C9 and U+4E2D stay as they are.
  EXPECT_EQ(L"abc.exe \u00c9\u4e2d", text);
}

TEST(ReplaceAllTest, ReplacesLeftToRightResumingAfterInsertedText) {
  const struct {
    const wchar_t* text;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* expected;
  } cases[] = {
      {L"a\r\nb\r\n", L"\r", L"", L"a\nb\n"},
      {L"aaa", L"a", L"aa", L"aaaaaa"},  // the inserted text is not scanned again
      {L"abcabc", L"bc", L"X", L"aXaX"},
      {L"abc", L"z", L"y", L"abc"},
      {L"abc", nullptr, L"y", L"abc"},
      {L"abc", L"a", nullptr, L"abc"},
      {L"abc", L"", L"y", L"abc"},
  };
  for (const auto& c : cases) {
    std::wstring text = c.text;
    ReplaceAll(text, c.from, c.to);
    EXPECT_EQ(c.expected, text) << c.text;
  }
}

TEST(TrimSeparatorsTest, RemovesBothKindsOfSeparator) {
  // Mixed runs of "\\" and "/" are stripped at both ends, while inner separators stay.
  std::wstring text = L"\\/\\a\\b/\\";
  TrimLeadingSeparators(text);
  EXPECT_EQ(L"a\\b/\\", text);
  TrimTrailingSeparators(text);
  EXPECT_EQ(L"a\\b", text);
  std::wstring only = L"\\/";
  TrimTrailingSeparators(only);
  // A text made only of separators trims to empty.
  EXPECT_EQ(L"", only);
}

TEST(SafeSubstringTest, ClampsToTheText) {
  const std::wstring text = L"abcdef";
  EXPECT_EQ(L"cd", SafeSubstring(text, 2, 2));
  EXPECT_EQ(L"cdef", SafeSubstring(text, 2, -1));
  EXPECT_EQ(L"ef", SafeSubstring(text, 4, 100));
  // Position 6 equals the length of "abcdef", so it lies outside the text.
  EXPECT_EQ(L"", SafeSubstring(text, 6, 1));  // position equal to the length
  EXPECT_EQ(L"", SafeSubstring(text, -1, 2));
  // A count of 0 yields empty even at a valid position.
  EXPECT_EQ(L"", SafeSubstring(text, 0, 0));
  EXPECT_EQ(L"", SafeSubstring(std::wstring(), 0, -1));
}

TEST(SplitLinesTest, PiecesBetweenLineFeeds) {
  const struct {
    std::wstring text;
    Texts pieces;
  } cases[] = {
      {L"a\nb", {L"a", L"b"}},
      {L"a\n", {L"a"}},
      {L"\n", {L""}},
      {L"", {}},
      {L"x\n\ny", {L"x", L"", L"y"}},
      {L"x\r\ny", {L"x\r", L"y"}},
      {L"\n\nz", {L"", L"", L"z"}},
  };
  // PrintToString escapes the line feeds and carriage returns, so a failing input stays readable.
  for (const auto& c : cases) EXPECT_EQ(c.pieces, SplitLines(c.text)) << testing::PrintToString(c.text);
}

TEST(SplitOnDashTest, PiecesBetweenDashes) {
  const struct {
    std::string text;
    Bytes pieces;
  } cases[] = {
      {"1.2.3.4-1.2.3.9", {"1.2.3.4", "1.2.3.9"}},
      {"-1.2.3.4", {"", "1.2.3.4"}},
      {"1.2.3.4--1.2.3.9", {"1.2.3.4", "", "1.2.3.9"}},
      {"1.2.3.4-", {"1.2.3.4"}},
      {"1.2.3.4", {"1.2.3.4"}},
      {"", {}},
  };
  // These cases follow the SplitLines rule: a leading dash gives an empty first piece, and a
  // trailing dash adds none.
  for (const auto& c : cases) EXPECT_EQ(c.pieces, SplitOnDash(c.text)) << c.text;
}

}  // namespace
}  // namespace QV
