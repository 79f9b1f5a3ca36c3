#include "items/dns_black_list.h"

#include <rapidxml/rapidxml.hpp>

#include "items/data_file.h"
#include "os/machine.h"
#include "support/locations.h"
#include "support/text_util.h"

namespace QV {
namespace {

using Node = rapidxml::xml_node<char>;

// An upper bound of the document's element nesting: every "<" that opens a tag counts as a level
// until its "</" or "/>". Markup inside comments and sections counts too, so the bound is never
// below the parser's real depth.
int NestingBound(const std::string& text) {
  int depth = 0;
  int deepest = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '<' && text[i + 1] == '/') {
      --depth;
    } else if (text[i] == '/' && text[i + 1] == '>') {
      --depth;
    } else if (text[i] == '<' && text[i + 1] != '!' && text[i + 1] != '?') {
      ++depth;
      if (depth > deepest) deepest = depth;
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
