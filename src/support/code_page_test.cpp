/*
 * Checks the code page conversions on a simulated machine, some tests setting its ANSI code page.
 * Lengths sit on both sides of the 120-unit point where ConvertInSteps leaves its stack buffer.
 * The tests also cover replacement and default characters, empty, null and explicit lengths, and a
 * code page the system does not know.
 */
#include "support/code_page.h"

#include <string>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// "中文" in code page 936 and in UTF-8.
const char kChineseGbk[] = "\xD6\xD0\xCE\xC4";
const char kChineseUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
const wchar_t kChinese[] = L"\u4e2d\u6587";

// Copies of "a\u00e9\u4e2d" in UTF-8 (6 bytes each), then ASCII letters up to the length.
std::string Utf8OfLength(std::size_t bytes) {
  // Each chunk is 6 bytes and 3 characters. For example, 119 bytes give 19 chunks (57 characters)
  // plus 5 'z', 62 characters in all.
  std::string text;
  while (text.size() + 6 <= bytes) text += "a\xC3\xA9\xE4\xB8\xAD";
  while (text.size() < bytes) text += 'z';
  return text;
}

TEST(CodePageTest, Utf8RoundTripOnBothSidesOfTheStackBuffer) {
  ScopedMachineForTesting machine;
  // 119 bytes take the stack path, 121 the heap path; both give the same characters.
  const std::wstring short119 = Utf8ToWide(Utf8OfLength(119));
  const std::wstring long121 = Utf8ToWide(Utf8OfLength(119) + "zz");
  ASSERT_FALSE(short119.empty());
  // The first 57 characters are the 19 chunks that both texts share.
  EXPECT_EQ(short119.substr(0, 57), long121.substr(0, 57));
  EXPECT_EQ(short119 + L"zz", long121);
  EXPECT_EQ(Utf8OfLength(119), WideToUtf8(short119));
  EXPECT_EQ(Utf8OfLength(119) + "zz", WideToUtf8(long121));
  for (std::size_t bytes : {1u, 60u, 119u, 120u, 121u, 400u, 5000u}) {
    const std::string utf8 = Utf8OfLength(bytes);
    // For 5000 bytes (2501 wide characters), WideToUtf8's first guess of 2501 + 625 + 16 = 3142
    // bytes is too small, so the size query runs.
    EXPECT_EQ(utf8, WideToUtf8(Utf8ToWide(utf8))) << bytes;
  }
}

TEST(CodePageTest, WideSideAgreesAcrossTheStackBuffer) {
  ScopedMachineForTesting machine;
  machine->sim_text().SetAnsiCodePage(936);
  // 119 and 121 wide characters; in 936 each Chinese character takes two bytes.
  for (std::size_t count : {119u, 120u, 121u, 130u, 1000u}) {
    std::wstring wide;
    std::string expected;
    for (std::size_t i = 0; i < count; ++i) {
      wide += (i % 2 == 0) ? L'\u4e2d' : L'x';
      expected += (i % 2 == 0) ? std::string("\xD6\xD0") : std::string("x");
    }
    bool ok = false;
    // Every heap case outgrows the first guess. For example, 121 characters give 182 bytes against
    // a guess of 121 + 30 + 16 = 167, so the size query path runs. 119 characters (179 bytes) fit
    // the 255-byte stack buffer.
    EXPECT_EQ(expected, WideToMultiByte(wide.c_str(), -1, 0, &ok)) << count;
    EXPECT_TRUE(ok);
    EXPECT_EQ(wide, AnsiToWide(expected.c_str())) << count;
  }
}

TEST(CodePageTest, AnsiFollowsTheMachinesCodePage) {
  ScopedMachineForTesting machine;
  machine->sim_text().SetAnsiCodePage(936);
  EXPECT_EQ(kChinese, AnsiToWide(kChineseGbk));
  EXPECT_EQ(kChineseGbk, WideToAnsi(kChinese));
  machine->sim_text().SetAnsiCodePage(1252);
  EXPECT_EQ(L"caf\u00e9", AnsiToWide("caf\xE9"));
  EXPECT_EQ("caf\xE9", WideToAnsi(L"caf\u00e9"));
  // 1252 cannot hold Chinese: the system default character stands in.
  EXPECT_EQ("x??", WideToAnsi(L"x\u4e2d\u6587"));
  EXPECT_EQ(kChineseUtf8, WideToUtf8(kChinese));
}

TEST(CodePageTest, InvalidUtf8BecomesTheReplacementCharacter) {
  ScopedMachineForTesting machine;
  // The literal is split so that \xFF does not take the following b as another hex digit.
  EXPECT_EQ(L"a\uFFFDb", Utf8ToWide("a\xFF" "b"));
}

TEST(CodePageTest, EmptyNullAndExplicitLengths) {
  ScopedMachineForTesting machine;
  bool ok = false;
  EXPECT_EQ(L"", MultiByteToWide(nullptr, -1, 65001, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(L"", MultiByteToWide("abc", 0, 65001, &ok));
  EXPECT_EQ(L"", MultiByteToWide("", -1, 65001, &ok));
  EXPECT_EQ(L"ab", MultiByteToWide("abc", 2, 65001, &ok));
  EXPECT_EQ(L"", Utf8ToWide(""));
  EXPECT_EQ("", WideToMultiByte(nullptr, -1, 65001, &ok));
  EXPECT_EQ("", WideToMultiByte(L"abc", 0, 65001, &ok));
  // The result is empty although the length is explicit, because WideToMultiByte returns at once
  // when the first unit is zero.
  EXPECT_EQ("", WideToMultiByte(L"\0abc", 4, 65001, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ("ab", WideToMultiByte(L"abc", 2, 65001, &ok));
  EXPECT_EQ("", WideToAnsi(L""));
}

TEST(CodePageTest, UnknownCodePageFailsAndClearsOk) {
  ScopedMachineForTesting machine;
  bool ok = true;
  EXPECT_EQ(L"", MultiByteToWide("abc", 3, 59999, &ok));
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ("", WideToMultiByte(L"abc", 3, 59999, &ok));
  EXPECT_FALSE(ok);
  ok = true;
  const std::string longText(300, 'a');
  // 300 bytes take the heap path, where the first guess and then the size query both fail.
  EXPECT_EQ(L"", MultiByteToWide(longText.c_str(), -1, 59999, &ok));
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace QV
