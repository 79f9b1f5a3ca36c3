// The hosts file as the system's resolver reads it: plain bytes, whatever mark they begin with.
// A file with a UTF-16 or UTF-32 mark is read by the item as Unicode text, while the resolver
// splits the same bytes into lines of 8-bit text and uses every line that gives an address and
// names. The item looks at those lines too, so that a mark cannot hide them.
#pragma once

#include <cstddef>
#include <string>

namespace QV {

// Whether the byte line could work as an entry for the resolver: it holds no zero byte and
// begins, after blanks and tabs, with an IPv4 or IPv6 address followed by a blank or a tab.
bool CouldBeResolverEntry(const char* line, std::size_t length);

// Whether text (up to a blank, a tab or its end) is an address as the resolver reads one: IPv4
// in one to four dotted parts (decimal, octal or 0x hexadecimal), or IPv6 with its "::" and
// dotted forms and an optional "%zone". *length receives the address's length.
bool StartsWithAddress(const char* text, std::size_t count, std::size_t* length);

// Reads the lines of plain bytes the way the resolver splits them (a line feed ends a line,
// carriage returns are dropped) and hands out those that could be entries, as text of the ANSI
// code page.
class PlainEntryReader {
 public:
  explicit PlainEntryReader(const std::string& bytes) : bytes_(bytes) {}
  // The next line that could be an entry into *line; false when there is none.
  bool Next(std::wstring* line);

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  std::string buffer_;
};

}  // namespace QV
