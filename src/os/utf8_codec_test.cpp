#include "os/utf8_codec.h"

#include <string>

#include <gtest/gtest.h>

namespace os {
namespace {

constexpr wchar_t kBad = 0xFFFD;

// A code point as wide text of this build: a surrogate pair where wchar_t has 16 bits.
std::wstring Wide(char32_t code) {
  std::wstring text;
  if (sizeof(wchar_t) == 2 && code >= 0x10000) {
    text.push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
    text.push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  } else {
    text.push_back(static_cast<wchar_t>(code));
  }
  return text;
}

TEST(Utf8CodecTest, WellFormedTextRoundTrips) {
  const std::wstring text =
      L"a\u00E9\u4E2D\u6587" + Wide(0x1F600) + Wide(0x10FFFF) + std::wstring(L"\0z", 2) + Wide(0xFFFF);
  const std::string utf8 = EncodeUtf8(text);
  EXPECT_EQ(std::string("a\xC3\xA9\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 17) +
                std::string(1, '\0') + "z\xEF\xBF\xBF",
            utf8);
  EXPECT_EQ(text, DecodeUtf8(utf8));
  EXPECT_EQ(L"", DecodeUtf8(""));
  EXPECT_EQ("", EncodeUtf8(L""));
}

TEST(Utf8CodecTest, EachMaximalIllFormedPartBecomesOneReplacement) {
  const struct {
    const char* bytes;
    std::wstring text;
  } cases[] = {
      {"\x80", {kBad}},                              // a continuation byte alone
      {"a\xBF" "b", {L'a', kBad, L'b'}},
      {"\xC0\xAF", {kBad, kBad}},                    // overlong "/": C0 never starts a sequence
      {"\xE0\x80\xAF", {kBad, kBad, kBad}},          // overlong: E0 needs A0..BF next
      {"\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},  // overlong: F0 needs 90..BF next
      {"\xED\xA0\x80", {kBad, kBad, kBad}},          // a surrogate: ED needs 80..9F next
      {"\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},  // above U+10FFFF
      {"\xF5\x80", {kBad, kBad}},
      {"\xFF", {kBad}},
      {"\xE4\xB8", {kBad}},                          // cut short at the end
      {"\xE4\xB8z", {kBad, L'z'}},                   // cut short before an ASCII byte
      {"\xF0\x9F\x98\xC3\xA9", {kBad, L'\u00E9'}},   // cut short before a new sequence
      {"\xC3\xA9\xC3", {L'\u00E9', kBad}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, DecodeUtf8(c.bytes)) << c.bytes;
}

TEST(Utf8CodecTest, LoneSurrogatesAndValuesBeyondUnicodeEncodeAsReplacement) {
  const std::string bad = "\xEF\xBF\xBD";
  EXPECT_EQ("a" + bad + "b", EncodeUtf8(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}));
  EXPECT_EQ(bad + "b", EncodeUtf8(std::wstring{static_cast<wchar_t>(0xDC00), L'b'}));
  EXPECT_EQ("a" + bad, EncodeUtf8(std::wstring{L'a', static_cast<wchar_t>(0xDBFF)}));
  if (sizeof(wchar_t) == 4) {
    EXPECT_EQ(bad, EncodeUtf8(std::wstring{static_cast<wchar_t>(0x110000)}));
    EXPECT_EQ(bad + bad, EncodeUtf8(std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
  }
}

}  // namespace
}  // namespace os
