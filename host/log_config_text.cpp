#include "log_config_text.h"

#include <cstddef>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "support/xml_depth.h"

namespace linkmend_host {
namespace {

using Node = rapidxml::xml_node<char>;

std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

bool HasEmptyName(const Node* node) {
  const rapidxml::xml_attribute<char>* name = node->first_attribute("Name");
  return name == nullptr || name->value_size() == 0;
}

// The node the logger settles on as its Global entry: from Root's first "Global" child it visits
// every following node, of any kind (text has no Name, so it matches too), and the last match
// wins.
const Node* MatchedGlobal(const Node* root) {
  const Node* matched = nullptr;
  for (const Node* node = root->first_node("Global"); node != nullptr; node = node->next_sibling()) {
    if (HasEmptyName(node)) matched = node;
  }
  return matched;
}

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The end of the markup that starts at text[at] ('<'), one past its closing characters, and
// whether it is an element's start tag that closes itself.
struct Markup {
  enum Kind { kOther, kStartTag, kEmptyTag, kEndTag } kind = kOther;
  size_t end = std::string::npos;
};

Markup ScanMarkup(const std::string& text, size_t at) {
  Markup markup;
  const char* closer = nullptr;
  if (StartsWith(text, at, "<!--")) closer = "-->";
  else if (StartsWith(text, at, "<![CDATA[")) closer = "]]>";
  else if (StartsWith(text, at, "<?")) closer = "?>";
  if (closer != nullptr) {
    const size_t found = text.find(closer, at);
    if (found != std::string::npos) markup.end = found + std::char_traits<char>::length(closer);
    return markup;
  }
  char quote = 0;
  for (size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      markup.end = i + 1;
      if (text[at + 1] == '/') markup.kind = Markup::kEndTag;
      else if (text[at + 1] == '!') markup.kind = Markup::kOther;
      else markup.kind = text[i - 1] == '/' ? Markup::kEmptyTag : Markup::kStartTag;
      return markup;
    }
  }
  return markup;
}

// Where the element whose start tag begins at text[at] can take a new last child: the offset of
// its end tag, or, for a tag that closes itself, the offset of its "/>".
bool FindContentEnd(const std::string& text, size_t at, size_t* insertAt, bool* selfClosing) {
  const Markup start = ScanMarkup(text, at);
  if (start.end == std::string::npos) return false;
  if (start.kind == Markup::kEmptyTag) {
    *insertAt = start.end - 2;
    *selfClosing = true;
    return true;
  }
  int depth = 1;
  size_t i = start.end;
  while ((i = text.find('<', i)) != std::string::npos) {
    const Markup markup = ScanMarkup(text, i);
    if (markup.end == std::string::npos) return false;
    if (markup.kind == Markup::kStartTag) ++depth;
    if (markup.kind == Markup::kEndTag && --depth == 0) {
      *insertAt = i;
      *selfClosing = false;
      return true;
    }
    i = markup.end;
  }
  return false;
}

// The element's start tag begins at the '<' before its name, which rapidxml leaves pointing into
// the text when it parses without changing it.
size_t StartOf(const Node* node, const char* base) {
  return static_cast<size_t>(node->name() - base) - 1;
}

// Inserts content as the element's last child (or first, when first is set).
bool InsertChild(const std::string& text, const Node* element, const char* base, const std::string& content,
                 bool first, std::string* updated) {
  const size_t at = StartOf(element, base);
  if (at >= text.size() || text[at] != '<') return false;
  const std::string name(element->name(), element->name_size());
  size_t insertAt = 0;
  bool selfClosing = false;
  if (first) {
    const Markup start = ScanMarkup(text, at);
    if (start.end == std::string::npos) return false;
    selfClosing = start.kind == Markup::kEmptyTag;
    insertAt = selfClosing ? start.end - 2 : start.end;
  } else if (!FindContentEnd(text, at, &insertAt, &selfClosing)) {
    return false;
  }
  if (selfClosing) {
    // "<Name .../>" becomes "<Name ...>content</Name>".
    *updated = text.substr(0, insertAt) + ">" + content + "</" + name + ">" + text.substr(insertAt + 2);
  } else {
    *updated = text.substr(0, insertAt) + content + text.substr(insertAt);
  }
  return true;
}

}  // namespace

std::string ExeEntry(const std::string& exeNameUtf8, uint32_t level) {
  return "<Exe Name=\"" + XmlEscaped(exeNameUtf8) + "\" LogLevel=\"" + std::to_string(level) +
         "\" LogToFile=\"1\"/>";
}

std::string NewLogConfig(const std::string& exeNameUtf8, uint32_t level) {
  return "<Root>\r\n  <Global LogLevel=\"0\" LogToFile=\"0\">\r\n    " + ExeEntry(exeNameUtf8, level) +
         "\r\n  </Global>\r\n</Root>\r\n";
}

bool AddExeEntry(const std::string& config, const std::string& exeNameUtf8, uint32_t level, std::string* updated,
                 std::string* error) {
  std::vector<char> buffer(config.begin(), config.end());
  buffer.push_back('\0');
  // The parser descends once per open element: a file nested as deep as the logger refuses is
  // refused here too, before it can overflow this program's stack.
  if (!QV::IsXmlNestingWithin(buffer.data(), QV::kXmlMaxDepth)) {
    *error = "it is nested deeper than the logger reads";
    return false;
  }
  rapidxml::xml_document<char> document;
  try {
    document.parse<rapidxml::parse_non_destructive>(buffer.data());
  } catch (const rapidxml::parse_error& e) {
    *error = std::string("it is not well-formed XML (") + e.what() + ")";
    return false;
  }
  const Node* root = document.first_node("Root");
  if (root == nullptr) {
    *error = "it has no Root element";
    return false;
  }
  // An element settled on takes the entry as its last child. Text cannot hold one: a Global
  // entry of its own at the end of Root comes after it and is settled on instead; having no
  // attributes, it leaves the levels read so far as they are. Without any match, the Global
  // entry goes first, where the walk begins.
  const Node* global = MatchedGlobal(root);
  const std::string globalWithEntry = "<Global>" + ExeEntry(exeNameUtf8, level) + "</Global>";
  bool inserted = false;
  if (global != nullptr && global->type() == rapidxml::node_element) {
    inserted = InsertChild(config, global, buffer.data(), ExeEntry(exeNameUtf8, level), false, updated);
  } else {
    inserted = InsertChild(config, root, buffer.data(), globalWithEntry, global == nullptr, updated);
  }
  if (!inserted) {
    *error = "its markup could not be followed";
    return false;
  }
  return true;
}

}  // namespace linkmend_host
