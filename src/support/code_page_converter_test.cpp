/*
 * Checks the converter on a simulated machine. Each test installs ScopedMachineForTesting so that
 * code page probes and conversions go through its text service. It then opens a converter by name
 * or identifier, converts, and checks the output and errno. The cases cover the table's encodings,
 * refused names, code pages the system refuses only after opening, identifier names, and
 * ConvertToWide stopping at a zero character.
 */
#include "support/code_page_converter.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// Folds an open failure and a conversion failure into two distinct marker strings, so a failing
// table row shows in its mismatch which step failed.
std::string Convert(const std::wstring& target, const std::wstring& source, const std::string& bytes) {
  CodePageConverter converter;
  if (!OpenConverter(&converter, target, source)) return "<open failed>";
  std::string out;
  const bool ok = ConvertBytes(converter, bytes.data(), bytes.size(), &out);
  CloseConverter(&converter);
  return ok ? out : "<failed>";
}

const std::string kUtf16LeChinese("\x2d\x4e\x87\x65\x00\x00", 6);  // "中文" and the zero unit

TEST(CodePageConverterTest, ConvertsBetweenTheEncodingsOfTheTable) {
  ScopedMachineForTesting machine;
  // Outputs compare as raw bytes. A UTF-16 target fed from an 8-bit source ends in the zero unit
  // that ConvertBytes appends, while UCS-2-LE to UCS-2-BE only swaps byte pairs and adds no zero
  // unit.
  const struct {
    const wchar_t* target;
    const wchar_t* source;
    std::string in;
    std::string out;
  } cases[] = {
      {L"UCS-2-LE", L"UTF-8", "\xE4\xB8\xAD\xE6\x96\x87", kUtf16LeChinese},
      {L"UCS-2-LE", L"ANSI/OEM - Simplified Chinese (PRC, Singapore)", "\xD6\xD0\xCE\xC4", kUtf16LeChinese},
      {L"UCS-2-BE", L"UTF-8", "ab", std::string("\x00\x61\x00\x62\x00\x00", 6)},
      {L"UTF-8", L"UCS-2-LE", std::string("\x2d\x4e\x87\x65", 4), "\xE4\xB8\xAD\xE6\x96\x87"},
      {L"UTF-8", L"UCS-2-BE", std::string("\x4e\x2d", 2), "\xE4\xB8\xAD"},
      {L"UCS-2-BE", L"UCS-2-LE", std::string("\x61\x00\x62\x00", 4), std::string("\x00\x61\x00\x62", 4)},
      {L"UTF-8", L"UTF-8", "same", "same"},
      // Two 8-bit code pages go through UTF-16.
      {L"UTF-8", L"ANSI/OEM - Traditional Chinese", "\xA4\xA4", "\xE4\xB8\xAD"},
      {L"Windows XP: GB18030 Simplified Chinese (4 Byte)", L"UTF-8", "\xE4\xB8\xAD", "\xD6\xD0"},
      // The empty name is the ANSI code page (1252 here).
      {L"UTF-8", L"", "caf\xE9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, Convert(c.target, c.source, c.in)) << c.target << L" <- " << c.source;
  }
}

TEST(CodePageConverterTest, RefusesNamesAndCodePagesItCannotUse) {
  ScopedMachineForTesting machine;
  CodePageConverter converter;
  // The UTF-32 names are in the table and resolve below 0xFFFE, so their rejection comes from the
  // simulated system's probe. "utf-8" and "UTF8" fail because names compare exactly.
  for (const wchar_t* name : {L"utf-8", L"UTF8", L"UTF-32-LE", L"UTF-32-BE", L"Latin-1"}) {
    errno = 0;
    EXPECT_FALSE(OpenConverter(&converter, L"UCS-2-LE", name)) << name;
    EXPECT_EQ(EINVAL, errno) << name;
    EXPECT_FALSE(converter.opened);
    EXPECT_EQ(0xFFFFFFFFu, converter.pair);
  }
  std::string out = "kept";
  errno = 0;
  // A closed converter fails with EBADF before its arguments are looked at, and out is written
  // only on success.
  EXPECT_FALSE(ConvertBytes(converter, "a", 1, &out));
  EXPECT_EQ(EBADF, errno);
  EXPECT_EQ("kept", out);

  ASSERT_TRUE(OpenConverterById(&converter, kEncodingUtf8, kEncodingUcs2Le));
  EXPECT_EQ((1200u << 16) | 65001u, converter.pair);
  errno = 0;
  EXPECT_FALSE(ConvertBytes(converter, "abc", 3, &out));  // odd UTF-16 byte count
  EXPECT_EQ(EILSEQ, errno);
  // A zero count fails with EINVAL; out still holds its earlier value after both failures.
  EXPECT_FALSE(ConvertBytes(converter, "", 0, &out));
  EXPECT_EQ("kept", out);
}

// A conversion the system refuses converts nothing: the output is empty and the call succeeds,
// whichever side of UTF-16 the refused code page is on.
TEST(CodePageConverterTest, ConversionTheSystemRefusesGivesAnEmptyOutput) {
  ScopedMachineForTesting machine;
  const struct {
    int target;
    int source;
    std::string in;
  } cases[] = {
      {kEncodingUcs2Le, kEncodingUtf8, "ab"},                      // 8-bit to UTF-16
      {kEncodingUtf8, kEncodingUcs2Le, std::string("a\0b\0", 4)},  // UTF-16 to 8-bit
      {kEncodingUtf8, 1, "ab"},                                    // 8-bit to 8-bit, through UTF-16
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " <- " + std::to_string(c.source));
    CodePageConverter converter;
    // Refusal is lifted while opening, because SystemAccepts probes each code page and would
    // reject 65001. It is set again afterwards so that only the conversion itself is refused.
    machine->sim_text().SetRefusedCodePage(std::nullopt);
    ASSERT_TRUE(OpenConverterById(&converter, c.target, c.source));
    machine->sim_text().SetRefusedCodePage(65001u);
    std::string out = "kept";
    EXPECT_TRUE(ConvertBytes(converter, c.in.data(), c.in.size(), &out));
    // For a UTF-16 target no zero unit is appended, since ConvertBytes adds one only to non-empty
    // units.
    EXPECT_EQ("", out);
  }
  CodePageConverter converter;
  machine->sim_text().SetRefusedCodePage(std::nullopt);
  ASSERT_TRUE(OpenConverterById(&converter, kEncodingUcs2Le, kEncodingUtf8));
  machine->sim_text().SetRefusedCodePage(65001u);
  std::wstring text = L"kept";
  // From an 8-bit source, ConvertToWide goes straight through MultiByteToWide, whose refused
  // conversion gives an empty text and still reports success.
  EXPECT_TRUE(ConvertToWide(converter, "ab", 2, &text));
  EXPECT_EQ(L"", text);
}

// Needs no simulated machine because EncodingNameOfId is a plain switch. The identifiers 0, 19 and
// -1 fall to its default, the empty name.
TEST(CodePageConverterTest, IdentifiersNameTheirEncodings) {
  const struct {
    int id;
    std::wstring name;
  } cases[] = {{1, L"ANSI/OEM - Simplified Chinese (PRC, Singapore)"},
               {3, L"Windows XP: GB18030 Simplified Chinese (4 Byte)"},
               {4, L"ANSI/OEM - Traditional Chinese"},
               {6, L"UTF-8"},
               {15, L"UCS-2-LE"},
               {14, L"UCS-2-BE"},
               {18, L"UTF-32-LE"},
               {17, L"UTF-32-BE"},
               {0, L""},
               {19, L""},
               {-1, L""}};
  for (const auto& c : cases) EXPECT_EQ(c.name, EncodingNameOfId(c.id)) << c.id;
}

TEST(CodePageConverterTest, ConvertToWideStopsAtTheFirstZeroCharacter) {
  ScopedMachineForTesting machine;
  CodePageConverter converter;
  ASSERT_TRUE(OpenConverterById(&converter, kEncodingUcs2Le, kEncodingUtf8));
  std::wstring text;
  const std::string bytes("ab\0cd", 5);
  // The five bytes are converted whole, and the result is then cut at the first zero character.
  ASSERT_TRUE(ConvertToWide(converter, bytes.data(), bytes.size(), &text));
  EXPECT_EQ(L"ab", text);
  ASSERT_TRUE(ConvertToWide(converter, "\xF0\x9F\x98\x80", 4, &text));  // outside the BMP: a surrogate pair
  EXPECT_EQ(std::wstring(L"\U0001F600"), text);
  // A target that is not UTF-16 cannot give wide text.
  ASSERT_TRUE(OpenConverterById(&converter, kEncodingUtf8, kEncodingUcs2Le));
  text = L"kept";
  // Fails with EINVAL before converting, since the target is UTF-8, and leaves text as it was.
  EXPECT_FALSE(ConvertToWide(converter, "a\0", 2, &text));
  EXPECT_EQ(L"kept", text);
}

}  // namespace
}  // namespace QV
