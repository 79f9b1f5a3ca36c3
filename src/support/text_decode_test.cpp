/*
 * Table-driven checks of candidate ordering, single-code-page decoding and detection edge cases.
 * Each runs on a simulated machine from ScopedMachineForTesting, whose ANSI code page a test can
 * set. A ComSession is held wherever the outbound test must get an answer. The last test holds
 * none and shows that only the ANSI code page then decodes.
 */
#include "support/text_decode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/multi_language.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

TEST(TextDecodeTest, OrderCandidatesPutsWesternLastAndAnsiFirst) {
  const struct {
    std::uint32_t ansi;
    std::vector<std::uint32_t> in;
    std::vector<std::uint32_t> out;
  } cases[] = {
      {936, {1252, 850, 936}, {936, 1252, 850}},
      {936, {850, 1252, 65001}, {65001, 1252, 850}},
      {1252, {1252, 936}, {1252, 936}},  // the ANSI code page returns to the front
      {936, {1252}, {1252}},             // one candidate stays as it is
      {936, {950, 932, 936}, {936, 950, 932}},
      {936, {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> codePages = c.in;
    // codePages starts as a copy of in, so each case is ordered on its own.
    OrderCandidates(c.ansi, &codePages);
    EXPECT_EQ(c.out, codePages);
  }
}

TEST(TextDecodeTest, DecodeWithCodePageNeedsAnExactRoundTrip) {
  ScopedMachineForTesting machine;
  // With ANSI at 1252, the 1252 case skips the outbound test while the code page 0 case takes it.
  machine->sim_text().SetAnsiCodePage(1252);
  ComSession com;
  const struct {
    const char* name;
    std::string bytes;
    std::uint32_t codePage;
    bool ok;
    std::wstring text;
  } cases[] = {
      {"utf-8", "a\xC3\xA9", 65001, true, L"a\u00e9"},
      {"invalid utf-8", "a\xC3", 65001, false, L""},
      {"utf-7", "a+AOk-", 65000, true, L"a\u00e9"},
      {"utf-16be", std::string("\0a\0b", 4), 1201, true, L"ab"},
      {"utf-32 has no converter", std::string("a\0\0\0", 4), 65005, false, L""},
      {"utf-16le", std::string("a\0b\0", 4), 1200, true, L"ab"},
      {"utf-16le odd", std::string("a\0b", 3), 1200, false, L""},
      {"utf-16le with zero unit", std::string("a\0\0\0", 4), 1200, false, L""},
      {"ansi code page is exempt from the outbound test", "caf\xE9", 1252, true, L"caf\u00e9"},
      {"code page 0 is not exempt but passes", "caf\xE9", 0, true, L"caf\u00e9"},
      // A lead byte without its trail byte does not come back.
      {"broken double-byte character", "a\x81", 936, false, L""},
      {"empty", "", 936, true, L""},
  };
  for (const auto& c : cases) {
    // The seeded text shows that a failure empties it and a success replaces it.
    std::wstring text = L"previous";
    EXPECT_EQ(c.ok, DecodeWithCodePage(c.bytes.data(), c.bytes.size(), c.codePage, &text)) << c.name;
    EXPECT_EQ(c.text, text) << c.name;
  }
}

TEST(TextDecodeTest, DetectAndDecodeEdgeCases) {
  ScopedMachineForTesting machine;
  ComSession com;
  std::wstring text = L"previous";
  // The 77 must become 0 for empty input.
  std::uint32_t codePage = 77;
  EXPECT_TRUE(DetectAndDecode("", 0, &text, &codePage));
  EXPECT_EQ(L"", text);
  EXPECT_EQ(0u, codePage);
  // A zero byte means UTF-16LE.
  const std::string utf16("h\0i\0", 4);
  EXPECT_TRUE(DetectAndDecode(utf16.data(), utf16.size(), &text, &codePage));
  EXPECT_EQ(L"hi", text);
  EXPECT_EQ(1200u, codePage);
}

TEST(TextDecodeTest, WithoutComNothingPassesTheOutboundTest) {
  ScopedMachineForTesting machine;
  std::wstring text = L"previous";
  // Without COM the outbound test gets no answer, so code page 0 fails even though it decodes as
  // the ANSI code page.
  EXPECT_FALSE(DecodeWithCodePage("caf\xE9", 4, 0, &text));
  EXPECT_EQ(L"", text);
  // The ANSI code page itself needs no outbound test.
  EXPECT_TRUE(DecodeWithCodePage("caf\xE9", 4, 1252, &text));
  EXPECT_EQ(L"caf\u00e9", text);
}

}  // namespace
}  // namespace QV
