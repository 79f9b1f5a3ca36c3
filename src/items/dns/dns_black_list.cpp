/*
 * Loads the blacklist data file through QVDataFile and parses its payload as XML whose root holds
 * ip elements, each a single address or a dash-separated range. BlackListContains then tests a
 * host-order address against every range. A failed load, nesting that is too deep or a parse error
 * yields an empty list.
 */
#include "items/dns/dns_black_list.h"

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "items/dns/data_file.h"
#include "os/machine.h"
#include "support/locations.h"
#include "support/text_util.h"
#include "support/xml_depth.h"

namespace QV {
namespace {

using Node = rapidxml::xml_node<char>;

// One piece gives a single-address range and two pieces give start and end, while any other count
// gives {0, 0}, which matches only address 0.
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
  // The parser works in place on a terminated copy; it stops at the first zero byte.
  std::vector<char> text(payload.begin(), payload.end());
  text.push_back('\0');
  // The nesting depth is checked before rapidxml parses, so a deeply nested payload gives an empty
  // list.
  if (!IsXmlNestingWithin(text.data(), kBlackListMaxDepth)) return list;
  rapidxml::xml_document<char> document;
  try {
    document.parse<0>(text.data());
  } catch (...) {
    return list;
  }
  const Node* root = document.first_node();
  if (root == nullptr) return list;
  // next_sibling() is called without a name, so after the first ip element every later element
  // sibling becomes an entry, whatever its name.
  for (const Node* element = root->first_node("ip"); element != nullptr; element = element->next_sibling()) {
    if (element->type() == rapidxml::node_element) list.push_back(EntryOf(element));
  }
  return list;
}

std::uint32_t InetAddrHostOrder(const std::string& text) {
  const std::uint32_t network = os::CurrentMachine().network().InetAddr(text);
  // Reverses the four bytes, turning 0x0100000A into 0x0A000001, so that ranges compare in numeric
  // address order.
  return (network & 0xFFu) << 24 | (network & 0xFF00u) << 8 | (network >> 8 & 0xFF00u) | network >> 24;
}

BlackList ReadBlackListFile() {
  QVDataFile file;
  if (!file.Load(GetDataFilePath(kBlackListFileName))) return BlackList();
  return ParseBlackList(file.GetData());
}

bool BlackListContains(const BlackList& list, std::uint32_t address) {
  for (const BlackListRange& range : list) {
    // Both ends are inclusive, and a range whose start exceeds its end matches nothing.
    if (range.start <= address && address <= range.end) return true;
  }
  return false;
}

}  // namespace QV
