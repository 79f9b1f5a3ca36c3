// The element nesting of an XML text as the XML parser (rapidxml with default flags) meets it,
// measured without recursion. The parser descends recursively, one level per open element, so a
// deep enough text from outside overflows the stack; measuring first lets a caller refuse such a
// text before the parser sees it.
#pragma once

namespace QV {

// Both XML inputs of the module (the logger configuration and the suspicious DNS server list)
// are shallow by design; a deeper text is refused whole.
constexpr int kXmlMaxDepth = 256;

struct XmlNesting {
  // The most elements open at once, counting the element whose start tag is being read.
  int deepest = 0;
  // False when the walk stopped at an error the parser raises too.
  bool complete = false;
};

// Walks a zero-terminated text as the parser would (the parser stops at the first zero byte).
// The count is never below the depth the parser reaches on the same text, whether it succeeds
// or fails.
XmlNesting MeasureXmlNesting(const char* text);

// True when the parser would stay within bound levels on text.
bool IsXmlNestingWithin(const char* text, int bound);

}  // namespace QV
