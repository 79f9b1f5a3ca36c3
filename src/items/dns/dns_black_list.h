// The suspicious DNS server list: address ranges read from the data file "AAD01.data", whose
// decoded payload is an XML document of ip elements, each one address or two joined by "-".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/xml_depth.h"

namespace QV {

// The data file's name in the module's data directory.
constexpr const wchar_t* kBlackListFileName = L"AAD01.data";
// Deeper documents are refused unparsed (an empty list): the list is flat, and the parser
// recurses per level.
constexpr int kBlackListMaxDepth = kXmlMaxDepth;

// An inclusive range of IPv4 addresses in host byte order, kept as the file gives it (a range
// written high to low matches nothing).
struct BlackListRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool operator==(const BlackListRange& other) const { return start == other.start && end == other.end; }
};
using BlackList = std::vector<BlackListRange>;

// The entries of a decoded payload in document order: from the root's first ip child on, every
// following sibling element. A document that does not parse gives no entry.
BlackList ParseBlackList(const std::string& payload);
// The list from the data directory's data file; empty when it is missing or unreadable.
BlackList ReadBlackListFile();
// inet_addr of text turned into host byte order; a text it rejects gives 255.255.255.255.
std::uint32_t InetAddrHostOrder(const std::string& text);
// True when a range holds address (host byte order), compared as unsigned numbers.
bool BlackListContains(const BlackList& list, std::uint32_t address);

}  // namespace QV
