#include "items/dns/dns_black_list.h"

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "items/dns/data_file.h"
#include "os/machine.h"
#include "support/locations.h"
#include "support/text_util.h"

namespace QV {
namespace {

using Node = rapidxml::xml_node<char>;

// An upper bound of the element nesting the parser reaches before it finishes or fails. The text
// is read as the parser reads it: comments, character data sections, processing instructions and
// the document type are skipped, attribute values may hold any character, and only a closing tag
// ends an element. The parser stops at the first zero byte, and so does this count.
int NestingBound(const std::string& payload) {
  const std::size_t zero = payload.find('\0');
  const std::string text = payload.substr(0, zero);
  const std::size_t size = text.size();
  auto skipPast = [&](const char* marker, std::size_t from) {
    const std::size_t at = text.find(marker, from);
    return at == std::string::npos ? size : at + std::char_traits<char>::length(marker);
  };
  int depth = 0;
  int deepest = 0;
  std::size_t i = 0;
  while (i < size) {
    if (text[i] != '<') {
      ++i;
    } else if (text.compare(i, 4, "<!--") == 0) {
      i = skipPast("-->", i + 4);
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      i = skipPast("]]>", i + 9);
    } else if (text.compare(i, 2, "<?") == 0) {
      i = skipPast("?>", i + 2);
    } else if (text.compare(i, 9, "<!DOCTYPE") == 0) {
      // Ends at the first ">" outside its bracketed internal subset.
      int brackets = 0;
      for (i += 9; i < size && !(text[i] == '>' && brackets == 0); ++i) {
        if (text[i] == '[') ++brackets;
        if (text[i] == ']' && brackets > 0) --brackets;
      }
      ++i;
    } else if (text.compare(i, 2, "<!") == 0) {
      i = skipPast(">", i + 2);
    } else if (text.compare(i, 2, "</") == 0) {
      if (depth > 0) --depth;
      i = skipPast(">", i + 2);
    } else {
      // A start tag, up to its ">" outside quoted attribute values; "/>" closes it at once.
      char quote = 0;
      std::size_t j = i + 1;
      for (; j < size; ++j) {
        const char c = text[j];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      const bool empty = j < size && text[j - 1] == '/';
      i = j + 1;
      if (!empty && ++depth > deepest) deepest = depth;
    }
  }
  return deepest;
}

BlackListRange EntryOf(const Node* element) {
  const std::string text(element->value(), element->value_size());
  const std::vector<std::string> pieces = SplitOnDash(text);
  if (pieces.size() == 1) {
    const std::uint32_t address = InetAddrHostOrder(pieces[0]);
    return {address, address};
  }
  if (pieces.size() == 2) return {InetAddrHostOrder(pieces[0]), InetAddrHostOrder(pieces[1])};
  return {0, 0};
}

}  // namespace

BlackList ParseBlackList(const std::string& payload) {
  BlackList list;
  if (NestingBound(payload) > kBlackListMaxDepth) return list;
  // The parser works in place on a terminated copy; it stops at the first zero byte.
  std::vector<char> text(payload.begin(), payload.end());
  text.push_back('\0');
  rapidxml::xml_document<char> document;
  try {
    document.parse<0>(text.data());
  } catch (...) {
    return list;
  }
  const Node* root = document.first_node();
  if (root == nullptr) return list;
  for (const Node* element = root->first_node("ip"); element != nullptr; element = element->next_sibling()) {
    if (element->type() == rapidxml::node_element) list.push_back(EntryOf(element));
  }
  return list;
}

std::uint32_t InetAddrHostOrder(const std::string& text) {
  const std::uint32_t network = os::CurrentMachine().network().InetAddr(text);
  return (network & 0xFFu) << 24 | (network & 0xFF00u) << 8 | (network >> 8 & 0xFF00u) | network >> 24;
}

BlackList ReadBlackListFile() {
  QVDataFile file;
  if (!file.Load(GetDataFilePath(kBlackListFileName))) return BlackList();
  return ParseBlackList(file.GetData());
}

bool BlackListContains(const BlackList& list, std::uint32_t address) {
  for (const BlackListRange& range : list) {
    if (range.start <= address && address <= range.end) return true;
  }
  return false;
}

}  // namespace QV
