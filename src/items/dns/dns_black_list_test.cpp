/*
 * Tests the suspicious DNS server list: how decoded XML payloads become ranges, the depth bound
 * that refuses deeply nested documents, the inclusive unsigned lookup, and reading the data file
 * from the simulated data directory. Parsing and file tests run inside a ScopedMachineForTesting,
 * so file access goes to the simulated machine; the lookup test needs none. The last test checks
 * the shipped container against the XML in the source tree, so the two files must change together.
 */
#include "items/dns/dns_black_list.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/locations.h"
#include "testing/data_file_builder.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

// Builds an address in host byte order, the order InetAddrHostOrder returns and BlackListContains
// compares. For example, Ip(192, 168, 1, 0) is 0xC0A80100.
constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// One parsing case: name labels a failure, xml is the decoded payload, list is the exact expected
// result.
struct ParseCase {
  const char* name;
  std::string xml;
  BlackList list;
};

TEST(DnsBlackListTest, EntriesFollowTheDocument) {
  // Entries start at the root's first ip child and then take every later sibling whatever its tag.
  // Empty text, or text that splits into three pieces on '-', gives {0, 0}. A single piece becomes
  // both bounds. Each bound goes through inet_addr as it stands, so a space or a host name gives
  // kNone. Any document that does not parse, including one cut short by a zero byte, gives no
  // entry at all.
  const std::vector<ParseCase> cases = {
      {"single address and range",
       "<list><ip>10.0.0.1</ip><ip>192.168.1.0-192.168.1.255</ip></list>",
       {{Ip(10, 0, 0, 1), Ip(10, 0, 0, 1)}, {Ip(192, 168, 1, 0), Ip(192, 168, 1, 255)}}},
      {"declaration, comment, byte-order mark and whitespace",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<r>\n  <ip>1.2.3.4</ip>\n</r>\n",
       {{Ip(1, 2, 3, 4), Ip(1, 2, 3, 4)}}},
      {"elements before the first ip are skipped, any element after it is read",
       "<r><x>9.9.9.9</x><ip>1.1.1.1</ip><other>1.2.3.4</other><ip>5.5.5.5</ip></r>",
       {{Ip(1, 1, 1, 1), Ip(1, 1, 1, 1)}, {Ip(1, 2, 3, 4), Ip(1, 2, 3, 4)}, {Ip(5, 5, 5, 5), Ip(5, 5, 5, 5)}}},
      {"empty text and three pieces add 0.0.0.0",
       "<r><ip></ip><ip/><ip>1.1.1.1--1.1.1.9</ip></r>",
       {{0, 0}, {0, 0}, {0, 0}}},
      {"a trailing hyphen leaves one piece, a leading one an empty first piece",
       "<r><ip>1.2.3.4-</ip><ip>-1.2.3.4</ip></r>",
       {{Ip(1, 2, 3, 4), Ip(1, 2, 3, 4)}, {kNone, Ip(1, 2, 3, 4)}}},
      {"an invalid bound becomes 255.255.255.255",
       "<r><ip>10.0.0.300</ip><ip>10.0.0.1-host</ip></r>",
       {{kNone, kNone}, {Ip(10, 0, 0, 1), kNone}}},
      {"text is taken as it stands: a leading space is no address",
       "<r><ip> 10.0.0.1</ip><ip>10.0.0.2 </ip></r>",
       {{kNone, kNone}, {Ip(10, 0, 0, 2), Ip(10, 0, 0, 2)}}},
      {"duplicates and a high-to-low range are kept in file order",
       "<r><ip>10.0.0.9-10.0.0.1</ip><ip>8.8.8.8</ip><ip>8.8.8.8</ip></r>",
       {{Ip(10, 0, 0, 9), Ip(10, 0, 0, 1)}, {Ip(8, 8, 8, 8), Ip(8, 8, 8, 8)}, {Ip(8, 8, 8, 8), Ip(8, 8, 8, 8)}}},
      {"ip elements below the root's children are not entries", "<r><group><ip>1.1.1.1</ip></group></r>", {}},
      {"no ip child", "<r><x>1.1.1.1</x></r>", {}},
      {"not XML", "10.0.0.1", {}},
      {"unclosed root", "<r><ip>1.1.1.1</ip>", {}},
      {"a zero byte ends the text before the root closes", std::string("<r><ip>1.1.1.1</ip>\0</r>", 24), {}},
      {"empty payload", "", {}},
  };
  ScopedMachineForTesting machine;
  for (const ParseCase& c : cases) {
    // The case name goes into the failure message, so a failing row is named.
    EXPECT_EQ(c.list, ParseBlackList(c.xml)) << c.name;
  }
}

TEST(DnsBlackListTest, DeeplyNestedDocumentsAreRefusedUnparsed) {
  ScopedMachineForTesting machine;
  // The payload is the root r, one ip entry, then depth nested a elements. The root counts as one
  // level, so depth kBlackListMaxDepth - 1 reaches the bound exactly and depth kBlackListMaxDepth
  // goes one beyond it.
  auto nested = [](int depth) {
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
      open += "<a>";
      close = "</a>" + close;
    }
    return "<r><ip>1.1.1.1</ip>" + open + close + "</r>";
  };
  // The outer a element follows the ip element, so it is an entry of its own.
  EXPECT_EQ((BlackList{{0x01010101u, 0x01010101u}, {0, 0}}), ParseBlackList(nested(kBlackListMaxDepth - 1)));
  // One level past the bound: the whole document is refused, and even the ip entry before the
  // nesting is lost.
  EXPECT_TRUE(ParseBlackList(nested(kBlackListMaxDepth)).empty());
  // 200000 opening marks that are never closed must also be refused rather than parsed level by
  // level.
  EXPECT_TRUE(ParseBlackList(std::string(200000, '<')).empty());

  // Closing marks where they close nothing do not lower the count.
  std::string deep;
  // Together with the root this is one level more than the bound.
  for (int i = 0; i < kBlackListMaxDepth; ++i) deep += "<a>";
  std::string closers;
  // 100 closing marks hidden in a comment, a CDATA section, a processing instruction, an attribute
  // value, plain text and an entity value. A depth count that let these lower the level would take
  // deep for a shallow document.
  for (int i = 0; i < 100; ++i) closers += "</";
  const std::string disguised[] = {
      "<!--" + closers + "-->" + "<r>" + deep,
      "<r><![CDATA[" + closers + "]]>" + deep,
      "<?pi " + closers + "?><r>" + deep,
      "<r a=\"" + closers + "\">" + deep,
      "<r>/>/>/>/>/>/>/>/>/>/>/>/>/>/>/>/>/>/>" + deep,
      "<!DOCTYPE r [<!ENTITY x \"" + closers + "\">]><r>" + deep,
  };
  // Only the first 40 characters are printed, which keeps failure messages short.
  for (const std::string& xml : disguised) EXPECT_TRUE(ParseBlackList(xml).empty()) << xml.substr(0, 40);
  // A list that stays shallow is parsed whatever its comments hold.
  EXPECT_EQ((BlackList{{0x01010101u, 0x01010101u}}), ParseBlackList("<!-- <a><a><a> --><r><ip>1.1.1.1</ip></r>"));
}

TEST(DnsBlackListTest, LookupIsInclusiveAndUnsigned) {
  const BlackList list = {{Ip(10, 0, 0, 1), Ip(10, 0, 0, 1)},
                          {Ip(192, 168, 1, 0), Ip(192, 168, 1, 255)},
                          {Ip(10, 0, 0, 9), Ip(10, 0, 0, 5)},
                          {Ip(200, 0, 0, 0), kNone}};
  struct Case {
    std::uint32_t address;
    bool listed;
  };
  const std::vector<Case> cases = {
      {Ip(10, 0, 0, 1), true},     {Ip(10, 0, 0, 2), false},  {Ip(192, 168, 1, 0), true},
      {Ip(192, 168, 1, 77), true}, {Ip(192, 168, 1, 255), true}, {Ip(192, 168, 2, 1), false},
      {Ip(10, 0, 0, 7), false},  // inside a range written high to low
      {Ip(250, 1, 2, 3), true},    // above 2^31: compared unsigned
      {0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.listed, BlackListContains(list, c.address)) << std::hex << c.address;
  // An empty list matches nothing, even 0, while a {0, 0} range does match 0, so zero is an
  // ordinary bound.
  EXPECT_FALSE(BlackListContains(BlackList(), 0));
  EXPECT_TRUE(BlackListContains(BlackList{{0, 0}}, 0));
}

TEST(DnsBlackListTest, TheListIsReadFromTheDataDirectory) {
  ScopedMachineForTesting machine;
  // With no data file on the simulated machine the list is empty.
  EXPECT_TRUE(ReadBlackListFile().empty());
  // GetDataFilePath joins the simulated data directory and kBlackListFileName.
  const std::wstring path = GetDataFilePath(kBlackListFileName);
  EXPECT_EQ(L"C:\\Program Files\\Orvo\\Linkmend\\Data\\AAD01.data", path);
  // BuildDataFile wraps the XML in the container format that ReadBlackListFile decodes.
  machine->sim_files().PutFile(path, testing::BuildDataFile("<r><ip>1.2.3.4-1.2.3.9</ip></r>"));
  EXPECT_EQ((BlackList{{Ip(1, 2, 3, 4), Ip(1, 2, 3, 9)}}), ReadBlackListFile());
  machine->sim_files().PutFile(path, testing::BuildDataFile("<r><ip>1.2.3.4</ip></r>", [] {
                                 testing::DataFileSpec spec;
                                 // A container marked with method 7 is not decoded, so the read
                                 // gives an empty list.
                                 spec.method = 7;
                                 return spec;
                               }()));
  EXPECT_TRUE(ReadBlackListFile().empty());
}

TEST(DnsBlackListTest, HostileDataFilesGiveAnEmptyList) {
  ScopedMachineForTesting machine;
  std::string deep;
  // 300000 nested levels, far past the bound.
  for (int i = 0; i < 300000; ++i) deep += "<a>";
  // Each nests far deeper than the bound behind markup that a looser count would misread: a
  // keyword that is no document type, a quote that belongs to a name.
  const std::string payloads[] = {
      "<r><ip>1.1.1.1</ip>" + deep,
      "<r><ip>1.1.1.1</ip><!DOCTYPEX[>" + deep,
      "<r><ip>1.1.1.1</ip><a\">" + deep,
  };
  for (const std::string& payload : payloads) {
    // Each payload replaces the data file before it is read.
    machine->sim_files().PutFile(GetDataFilePath(kBlackListFileName), testing::BuildDataFile(payload));
    EXPECT_TRUE(ReadBlackListFile().empty()) << payload.substr(0, 40);
  }
}

// Reads a whole file in binary mode. A missing file gives an empty string, which the ASSERTs below
// catch.
std::string ReadSourceFile(const char* relative) {
  std::ifstream file(std::string(LINKMEND_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(DnsBlackListTest, TheShippedFileHoldsTheDocumentedRanges) {
  ScopedMachineForTesting machine;
  const std::string shipped = ReadSourceFile("data/AAD01.data");
  const std::string source = ReadSourceFile("data/AAD01.xml");
  ASSERT_FALSE(shipped.empty());
  ASSERT_FALSE(source.empty());
  machine->sim_files().PutFile(GetDataFilePath(kBlackListFileName), shipped);
  const BlackList list = ReadBlackListFile();
  // The container is built from the XML beside it (scripts/make-data-file.py).
  EXPECT_EQ(ParseBlackList(source), list);
  EXPECT_EQ((BlackList{{Ip(192, 0, 2, 0), Ip(192, 0, 2, 255)},
                       {Ip(198, 51, 100, 0), Ip(198, 51, 100, 255)},
                       {Ip(203, 0, 113, 0), Ip(203, 0, 113, 255)},
                       {Ip(198, 18, 0, 0), Ip(198, 19, 255, 255)}}),
            list);
  for (std::uint32_t resolver : {Ip(8, 8, 8, 8), Ip(114, 114, 114, 114), Ip(192, 168, 1, 1), 0u, kNone}) {
    EXPECT_FALSE(BlackListContains(list, resolver)) << std::hex << resolver;
  }
}

}  // namespace
}  // namespace QV
