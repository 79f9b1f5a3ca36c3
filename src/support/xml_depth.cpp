#include "support/xml_depth.h"

#include <cstring>

#include <rapidxml/rapidxml.hpp>

namespace QV {
namespace {

// Why a walk of the parser's own grammar and not a looser scan: a looser scan must guess where
// the parser sees markup, and each guess that differs from the parser (a keyword without the
// blank the parser needs after it, a quote the parser takes as part of a name) lets a text nest
// unseen. This walk takes the parser's states in the parser's order and classifies characters
// with the parser's own tables, so it opens and closes elements exactly where the parser does.
// Two facts keep it sound:
// - the parser writes into the text only behind its read position (terminators, expanded
//   references), so reading the unmodified text ahead gives what the parser reads;
// - where the parser stops on an error the walk does not model (malformed character references),
//   the walk goes on, and going on can only raise the count, never lower it.
// The walk is linear in the text: every step moves forward.
using Tables = rapidxml::internal::lookup_tables<0>;

bool IsBlank(char c) { return Tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool IsNameCharacter(char c) { return Tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool IsAttributeNameCharacter(char c) { return Tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0; }
bool IsTextCharacter(char c) { return Tables::lookup_text[static_cast<unsigned char>(c)] != 0; }

class Walk {
 public:
  explicit Walk(const char* text) : p_(text) {}

  XmlNesting Run() {
    SkipByteOrderMark();
    XmlNesting result;
    result.complete = Document();
    result.deepest = deepest_;
    return result;
  }

 private:
  void SkipBlanks() {
    while (IsBlank(*p_)) ++p_;
  }

  void SkipByteOrderMark() {
    if (static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
        static_cast<unsigned char>(p_[2]) == 0xBF) {
      p_ += 3;
    }
  }

  // Moves past the next occurrence of marker; false at the end of the text.
  bool SkipPast(const char* marker) {
    const char* found = std::strstr(p_, marker);
    if (found == nullptr) return false;
    p_ = found + std::strlen(marker);
    return true;
  }

  void Open() {
    if (++depth_ > deepest_) deepest_ = depth_;
  }

  // The top level: blanks and nodes, nothing else.
  bool Document() {
    for (;;) {
      SkipBlanks();
      if (*p_ == '\0') return depth_ == 0;
      if (*p_ != '<') return false;
      ++p_;
      if (!Node()) return false;
      // An element left open continues in its contents until its closing tag.
      while (depth_ > 0) {
        if (!Contents()) return false;
      }
    }
  }

  // After "<": a declaration or processing instruction, a comment, character data, a document
  // type, another "<!" construct, or an element.
  bool Node() {
    if (*p_ == '?') {
      // "<?xml " and any other processing instruction both end at the first "?>".
      ++p_;
      return SkipPast("?>");
    }
    if (*p_ == '!') {
      if (p_[1] == '-' && p_[2] == '-') {
        p_ += 3;
        return SkipPast("-->");
      }
      if (std::strncmp(p_ + 1, "[CDATA[", 7) == 0) {
        p_ += 8;
        return SkipPast("]]>");
      }
      if (std::strncmp(p_ + 1, "DOCTYPE", 7) == 0 && IsBlank(p_[8])) {
        p_ += 9;
        return DocumentType();
      }
      // Anything else after "<!" (also "<!DOCTYPE" without a blank) ends at the first ">".
      ++p_;
      return SkipPast(">");
    }
    return Element();
  }

  // Up to the first ">" outside brackets; brackets nest.
  bool DocumentType() {
    while (*p_ != '>') {
      if (*p_ == '\0') return false;
      if (*p_ != '[') {
        ++p_;
        continue;
      }
      ++p_;
      for (int brackets = 1; brackets > 0; ++p_) {
        if (*p_ == '\0') return false;
        if (*p_ == '[') ++brackets;
        if (*p_ == ']') --brackets;
      }
    }
    ++p_;
    return true;
  }

  // A start tag: the name (any run of name characters, quotes included), attributes, then ">"
  // (contents follow) or "/>" (the element ends here).
  bool Element() {
    Open();
    const char* name = p_;
    while (IsNameCharacter(*p_)) ++p_;
    if (p_ == name) return false;
    SkipBlanks();
    while (IsAttributeNameCharacter(*p_)) {
      ++p_;
      while (IsAttributeNameCharacter(*p_)) ++p_;
      SkipBlanks();
      if (*p_ != '=') return false;
      ++p_;
      SkipBlanks();
      const char quote = *p_;
      if (quote != '\'' && quote != '"') return false;
      ++p_;
      // References in the value cannot hide the closing quote: none holds a quote character.
      while (*p_ != quote && *p_ != '\0') ++p_;
      if (*p_ != quote) return false;
      ++p_;
      SkipBlanks();
    }
    if (*p_ == '>') {
      ++p_;
      return true;
    }
    if (*p_ == '/' && p_[1] == '>') {
      p_ += 2;
      --depth_;
      return true;
    }
    return false;
  }

  // One step inside the innermost open element: a closing tag, a child node or a run of text.
  bool Contents() {
    SkipBlanks();
    if (*p_ == '\0') return false;
    if (*p_ != '<') {
      // Text runs to the next "<"; references in it cannot hide one.
      while (IsTextCharacter(*p_)) ++p_;
      return true;
    }
    if (p_[1] == '/') {
      // Any name closes the innermost element: closing names are not compared.
      p_ += 2;
      while (IsNameCharacter(*p_)) ++p_;
      SkipBlanks();
      if (*p_ != '>') return false;
      ++p_;
      --depth_;
      return true;
    }
    ++p_;
    return Node();
  }

  const char* p_;
  int depth_ = 0;
  int deepest_ = 0;
};

}  // namespace

XmlNesting MeasureXmlNesting(const char* text) { return Walk(text).Run(); }

bool IsXmlNestingWithin(const char* text, int bound) { return MeasureXmlNesting(text).deepest <= bound; }

}  // namespace QV
