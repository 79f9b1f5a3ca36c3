/*
 * Checks MeasureXmlNesting against a table of texts whose depth and completeness are known. Where
 * rapidxml parses a text, it also checks the result against the depth of the tree the parser
 * builds. A second test feeds texts 300000 levels deep, which only a walk without recursion can
 * measure. It then checks IsXmlNestingWithin exactly at kXmlMaxDepth and one level past it.
 */
#include "support/xml_depth.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

namespace QV {
namespace {

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// The element depth of the tree the parser builds from text, or -1 when it does not parse.
// Only for shallow texts: the parser recurses once per level.
int ParsedDepth(std::string text) {
  // parse<0> works in place and stops at the first zero byte, so the writable buffer must hold its
  // own terminator. Input with an embedded zero still ends at that zero.
  text.push_back('\0');
  rapidxml::xml_document<char> document;
  try {
    document.parse<0>(&text[0]);
  } catch (const rapidxml::parse_error&) {
    return -1;
  }
  int deepest = 0;
  // Walks the parsed tree with an explicit stack instead of recursion. The document is depth 0 and
  // each element child is one level deeper, so "<r><a/></r>" gives 2.
  std::vector<std::pair<const rapidxml::xml_node<char>*, int>> pending{{&document, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > deepest) deepest = depth;
    for (auto* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
      // Only element nodes are pushed, so text and other node kinds never add a level.
      if (child->type() == rapidxml::node_element) pending.push_back({child, depth + 1});
    }
  }
  return deepest;
}

struct NestingCase {
  const char* name;
  std::string text;
  int deepest;
  bool complete;
};

TEST(XmlDepthTest, CountsWhatTheParserOpens) {
  const std::string six = Repeat("<a>", 6);
  // Depth counts every start tag the walk accepts, even an odd one. For "quote inside a name", <r>
  // is 1, <a"> is 2 and the six <a> make 8. In "document type keyword needs a blank", <!DOCTYPEX[>
  // opens nothing, so <r> plus six gives 7.
  const NestingCase cases[] = {
      {"empty", "", 0, true},
      {"blanks only", " \t\r\n", 0, true},
      {"one element", "<r/>", 1, true},
      {"siblings do not add up", "<r><a/><a></a><a>x</a></r>", 2, true},
      {"closing names are not compared", "<r><a><b></x></y></r>", 3, true},
      {"byte-order mark", "\xEF\xBB\xBF<r><a/></r>", 2, true},
      {"declaration and instruction", "<?xml version=\"1.0\"?><?pi <a><a> ?><r/>", 1, true},
      {"comment hides tags", "<r><!-- <a><a><a> --></r>", 1, true},
      {"comment hides a closing tag", "<r><a><!-- </a> --></a></r>", 2, true},
      {"character data hides tags", "<r><![CDATA[<a><a></a>]]></r>", 1, true},
      {"document type skips its brackets", "<!DOCTYPE r [<!ENTITY e \"<a>\">]><r/>", 1, true},
      {"document type keyword needs a blank", "<r><!DOCTYPEX[>" + six, 7, false},
      {"other <! constructs end at the first >", "<r><!ELEMENT <a> ><x/></r>", 2, true},
      {"quote inside a name", "<r><a\">" + six, 8, false},
      {"quote inside an attribute name", "<r a\"b=\"1\">" + six, 7, false},
      {"attribute values hide markup", "<r a='</r></r>' b=\"<a><a>\"><x/></r>", 2, true},
      {"references in text", "<r>&lt;a&gt; &#60;a&#62; &amp;</r>", 1, true},
      {"text between children", "<r>x<a>y<b>z</b>w</a>v</r>", 3, true},
      {"a zero byte ends the text", std::string("<r><a>\0<b><c><d>", 16), 2, false},
      {"unclosed elements still count", six, 6, false},
      {"a name of angle brackets", "<<<<<<", 1, false},
      {"closing tag at the top level", "</r>", 1, false},
      {"text at the top level", "x<r><a><a>", 0, false},
      {"missing quote ends the walk", "<r a=b><a><a><a>", 1, false},
      {"slash without >", "<r/ ><a><a>", 1, false},
      {"unterminated comment", "<r><!-- <a><a>", 1, false},
  };
  for (const NestingCase& c : cases) {
    const XmlNesting nesting = MeasureXmlNesting(c.text.c_str());
    EXPECT_EQ(c.deepest, nesting.deepest) << c.name;
    EXPECT_EQ(c.complete, nesting.complete) << c.name;
    // Where the parser succeeds, the walk agrees with the tree it builds.
    const int parsed = ParsedDepth(c.text);
    if (parsed >= 0) {
      EXPECT_EQ(parsed, nesting.deepest) << c.name;
    }
    // A walk marked complete must never accept a text the parser rejects.
    if (c.complete) {
      EXPECT_GE(parsed, 0) << c.name;
    }
  }
}

TEST(XmlDepthTest, HostileTextsAreMeasuredInFull) {
  const std::string deep = Repeat("<a>", 300000);
  // These reuse table prefixes after which the walk is incomplete. They show the walk keeps
  // counting past those constructs instead of stopping short below the real depth.
  const std::string texts[] = {
      "<Root>" + deep,
      "<r><!DOCTYPEX[>" + deep,
      "<r><a\">" + deep,
  };
  for (const std::string& text : texts) {
    EXPECT_GE(MeasureXmlNesting(text.c_str()).deepest, 300000) << text.substr(0, 16);
    EXPECT_FALSE(IsXmlNestingWithin(text.c_str(), kXmlMaxDepth)) << text.substr(0, 16);
  }
  // <r> plus 255 <a> is exactly 256 levels and is accepted, so the bound is inclusive. Wrapping it
  // in <x> makes 257, which is refused.
  const std::string atBound = "<r>" + Repeat("<a>", kXmlMaxDepth - 1) + Repeat("</a>", kXmlMaxDepth - 1) + "</r>";
  EXPECT_TRUE(IsXmlNestingWithin(atBound.c_str(), kXmlMaxDepth));
  EXPECT_FALSE(IsXmlNestingWithin(("<x>" + atBound + "</x>").c_str(), kXmlMaxDepth));
}

}  // namespace
}  // namespace QV
