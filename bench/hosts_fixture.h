// A hosts file in the shape of the public blocking lists, generated the same way on every run:
// a comment header, the stock lines, then "0.0.0.0 name" and "127.0.0.1<TAB>name  # comment"
// lines with some non-ASCII names, and the lines of the suite's own pins. UTF-8 with its
// signature, CR LF line ends.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

struct HostsFixture {
  std::string bytes;         // the hosts file
  std::string commented;     // the same file as a repair leaves it: every active line commented out
  std::string pinsJson;      // the suite's anti-hijack settings value for the pins
  std::size_t lineCount = 0;
};

// lineCount lines of about targetBytes bytes in all, pinCount of them the suite's pins.
HostsFixture MakeHostsFixture(std::size_t lineCount, std::size_t targetBytes, std::size_t pinCount);

}  // namespace bench
