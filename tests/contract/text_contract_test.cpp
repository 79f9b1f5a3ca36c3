// Code-page conversions behave as MultiByteToWideChar and WideCharToMultiByte with flags 0 do on
// Windows, on both backends.
#include <cstring>
#include <string>

#include "contract/contract_machine.h"

namespace contract {
namespace {

class TextContractTest : public ContractTest {
 protected:
  os::Text& text() { return machine().text(); }

  // Converts with a buffer sized by a first call, as callers do.
  std::wstring ToWide(std::uint32_t codePage, const std::string& bytes) {
    // A first call with no output buffer and a size of 0 returns the count needed. Zero or less
    // yields "<failed>", so the comparison fails visibly.
    const int needed = text().MultiByteToWideChar(codePage, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (needed <= 0) return L"<failed>";
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    // The second call must write exactly the count the first call predicted. The input length
    // excludes any terminator, so none is written.
    const int count =
        text().MultiByteToWideChar(codePage, bytes.data(), static_cast<int>(bytes.size()), &out[0], needed);
    EXPECT_EQ(needed, count);
    return out;
  }

  std::string ToBytes(std::uint32_t codePage, const std::wstring& wide) {
    // The same two-call pattern, from wide text to bytes.
    const int needed = text().WideCharToMultiByte(codePage, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
    if (needed <= 0) return "<failed>";
    std::string out(static_cast<std::size_t>(needed), '\0');
    const int count =
        text().WideCharToMultiByte(codePage, wide.data(), static_cast<int>(wide.size()), &out[0], needed);
    EXPECT_EQ(needed, count);
    return out;
  }
};

TEST_F(TextContractTest, ConvertsBetweenCodePagesAndWideText) {
  // Each case is converted both ways, so the bytes must be exactly what the code page produces,
  // not merely something it accepts. 65001 is UTF-8.
  const struct {
    std::uint32_t codePage;
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {65001, "ab\xE4\xB8\xAD\xE6\x96\x87", L"ab\u4e2d\u6587"},
      {65001, "caf\xC3\xA9", L"caf\u00e9"},
      {936, "ab\xD6\xD0\xCE\xC4", L"ab\u4e2d\u6587"},
      {1252, "caf\xE9 \x80", L"caf\u00e9 \u20ac"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.wide, ToWide(c.codePage, c.bytes)) << c.codePage;
    EXPECT_EQ(c.bytes, ToBytes(c.codePage, c.wide)) << c.codePage;
  }
}

// Case mapping folds every letter by Unicode's simple mapping, one character to one, and leaves
// characters without case as they are.
TEST_F(TextContractTest, MapsTheCaseOfEveryLetter) {
  const struct {
    std::wstring lower;
    std::wstring upper;
  } cases[] = {
      {L"127.0.0.1 localhost", L"127.0.0.1 LOCALHOST"},
      {L"b\u00fccher.test", L"B\u00dcCHER.TEST"},
      {L"\u03c3\u03b5\u03c1\u03b2\u03b5\u03c1", L"\u03a3\u0395\u03a1\u0392\u0395\u03a1"},  // Greek
      {L"\u043f\u0440\u0438\u043c\u0435\u0440", L"\u041f\u0420\u0418\u041c\u0415\u0420"},  // Cyrillic
      {L"\u4e2d\u6587 #1", L"\u4e2d\u6587 #1"},  // no case
  };
  for (const auto& c : cases) {
    std::wstring upper = c.lower;
    // Mapping is in place over the same length, so each character must map to exactly one
    // character.
    text().MapLetterCase(os::LetterCase::kUpper, &upper[0], upper.size());
    EXPECT_EQ(c.upper, upper);
    std::wstring lower = c.upper;
    text().MapLetterCase(os::LetterCase::kLower, &lower[0], lower.size());
    EXPECT_EQ(c.lower, lower);
  }
}

TEST_F(TextContractTest, InvalidUtf8BecomesTheReplacementCharacter) {
  // The literal is split so the hex escape ends before 'b'. The single invalid byte becomes one
  // U+FFFD.
  EXPECT_EQ(L"a\uFFFDb", ToWide(65001, "a\xFF" "b"));
}

TEST_F(TextContractTest, UnrepresentableCharactersBecomeTheDefaultCharacter) {
  // Each character that cannot be represented becomes one '?'.
  EXPECT_EQ("x??", ToBytes(1252, L"x\u4e2d\u6587"));
  EXPECT_EQ("x?", ToBytes(936, L"x\u0e01"));
}

TEST_F(TextContractTest, LengthMinusOneIncludesTheTerminator) {
  wchar_t wide[8] = {};
  // A length of -1 reads through the terminator and converts it too, so "abc" gives 4.
  EXPECT_EQ(4, text().MultiByteToWideChar(65001, "abc", -1, wide, 8));
  EXPECT_EQ(std::wstring(L"abc"), wide);
  EXPECT_EQ(L'\0', wide[3]);
  char bytes[8] = {};
  EXPECT_EQ(4, text().WideCharToMultiByte(65001, L"abc", -1, bytes, 8));
  EXPECT_STREQ("abc", bytes);
}

TEST_F(TextContractTest, SmallBufferFailsWithInsufficientBuffer) {
  wchar_t wide[2] = {};
  // Three characters are needed but only 2 fit. The call returns 0 and sets
  // kErrorInsufficientBuffer.
  EXPECT_EQ(0, text().MultiByteToWideChar(65001, "abc", 3, wide, 2));
  EXPECT_EQ(os::kErrorInsufficientBuffer, sync().GetLastError());
  char bytes[2] = {};
  EXPECT_EQ(0, text().WideCharToMultiByte(65001, L"abc", 3, bytes, 2));
  EXPECT_EQ(os::kErrorInsufficientBuffer, sync().GetLastError());
}

TEST_F(TextContractTest, BadArgumentsFailWithInvalidParameter) {
  wchar_t wide[4] = {};
  // A length of 0 is refused, unlike -1. A null input and a code page the converter does not know
  // are refused the same way.
  EXPECT_EQ(0, text().MultiByteToWideChar(65001, "abc", 0, wide, 4));
  EXPECT_EQ(os::kErrorInvalidParameter, sync().GetLastError());
  EXPECT_EQ(0, text().MultiByteToWideChar(65001, nullptr, 3, wide, 4));
  EXPECT_EQ(os::kErrorInvalidParameter, sync().GetLastError());
  EXPECT_EQ(0, text().MultiByteToWideChar(59999, "abc", 3, wide, 4));
  EXPECT_EQ(os::kErrorInvalidParameter, sync().GetLastError());
  char bytes[4] = {};
  EXPECT_EQ(0, text().WideCharToMultiByte(65001, L"abc", 0, bytes, 4));
  EXPECT_EQ(os::kErrorInvalidParameter, sync().GetLastError());
}

TEST_F(TextContractTest, CodePageZeroIsTheAnsiCodePage) {
  // Code page 0 must give the same results as the page GetACP reports, whichever page that is.
  const std::uint32_t ansi = text().GetACP();
  EXPECT_NE(0u, ansi);
  const std::wstring wide = L"Abc \u00e9\u4e2d";
  EXPECT_EQ(ToBytes(ansi, wide), ToBytes(os::kCodePageAnsi, wide));
  // "\xE9" is a single byte whose meaning depends on the ANSI page. Only agreement between the two
  // calls is checked.
  EXPECT_EQ(ToWide(ansi, "Abc \xE9"), ToWide(os::kCodePageAnsi, "Abc \xE9"));
}

}  // namespace
}  // namespace contract
