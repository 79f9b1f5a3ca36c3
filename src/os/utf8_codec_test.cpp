#include "os/utf8_codec.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "os/text.h"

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
  }
  // Units of a pair, also as two elements where wchar_t has 32 bits.
  EXPECT_EQ("\xF0\x9F\x98\x80",
            EncodeUtf8(std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
  EXPECT_EQ(bad + bad, EncodeUtf8(std::wstring{static_cast<wchar_t>(0xDE00), static_cast<wchar_t>(0xD83D)}));
}

// The simulated system's own UTF-8 conversion (MultiByteToWideChar, code page 65001).
std::wstring SystemDecode(sim::SimMachine& machine, const std::string& utf8) {
  const int needed = machine.text().MultiByteToWideChar(kCodePageUtf8, utf8.data(), static_cast<int>(utf8.size()),
                                                        nullptr, 0);
  std::wstring text(static_cast<std::size_t>(needed), L'\0');
  const int written = machine.text().MultiByteToWideChar(kCodePageUtf8, utf8.data(), static_cast<int>(utf8.size()),
                                                         &text[0], needed);
  text.resize(static_cast<std::size_t>(written));
  return text;
}

TEST(Utf8CodecTest, DecodesAsTheSystemsConversionDoes) {
  sim::ScopedMachineForTesting machine;
  // Bytes drawn mostly from the ranges where sequences start and break.
  const unsigned char pool[] = {'a', 0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(20261213);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 1), length(1, 12);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(length(random), '\0');
    for (char& byte : bytes) byte = static_cast<char>(pool[pick(random)]);
    ASSERT_EQ(SystemDecode(machine.machine(), bytes), DecodeUtf8(bytes)) << ::testing::PrintToString(bytes);
  }
}

TEST(Utf8CodecTest, EncodesAsTheSystemsConversionDoes) {
  sim::ScopedMachineForTesting machine;
  // Characters of every UTF-8 length, and surrogates alone and in pairs.
  const wchar_t pool[] = {L'a', 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD};
  std::mt19937 random(20261213);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof pool / sizeof pool[0] - 1), length(1, 8);
  for (int round = 0; round < 20000; ++round) {
    std::wstring text(length(random), L'\0');
    for (wchar_t& c : text) c = pool[pick(random)];
    const int needed = machine->text().WideCharToMultiByte(kCodePageUtf8, text.data(), static_cast<int>(text.size()),
                                                           nullptr, 0);
    std::string system(static_cast<std::size_t>(needed), '\0');
    system.resize(static_cast<std::size_t>(machine->text().WideCharToMultiByte(
        kCodePageUtf8, text.data(), static_cast<int>(text.size()), &system[0], needed)));
    ASSERT_EQ(system, EncodeUtf8(text)) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace os
