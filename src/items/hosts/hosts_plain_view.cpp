/*
 * Decides which byte lines the resolver could take as entries. StartsWithAddress tries the IPv4
 * and IPv6 grammars on the first blank-free token. CouldBeResolverEntry adds the rules for leading
 * blanks, zero bytes and the blank that must follow. PlainEntryReader splits the bytes at line
 * feeds, drops carriage returns, and converts each accepted line from the ANSI code page. The
 * reader keeps its place in at_ and reuses buffer_ between calls, and it holds bytes_ by
 * reference, so that string must outlive it.
 */
#include "items/hosts/hosts_plain_view.h"

#include <algorithm>
#include <cstring>

#include "os/text.h"
#include "support/code_page.h"

namespace QV {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlphaNumeric(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One to four dotted parts, each decimal or octal digits, or "0x" and hexadecimal digits.
bool IsIpv4(const char* text, std::size_t count) {
  std::size_t parts = 0;
  std::size_t at = 0;
  while (true) {
    // Counting parts before parsing them caps an address at four parts, so "1.2.3.4.5" fails as
    // soon as its fifth part begins.
    if (++parts > 4) return false;
    std::size_t digits = 0;
    // "0x" with no hex digit after it leaves digits at zero and fails, while a lone "0" takes the
    // decimal branch.
    if (count - at >= 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
      at += 2;
      while (at < count && IsHexDigit(text[at])) ++at, ++digits;
    } else {
      while (at < count && IsDigit(text[at])) ++at, ++digits;
    }
    // Catches empty parts, as in "1..2" or an address ending in a dot.
    if (digits == 0) return false;
    if (at == count) return true;
    if (text[at] != '.') return false;
    ++at;
  }
}

// Exactly four dotted decimal parts of at most three digits (the tail of an IPv6 address).
bool IsDottedQuad(const char* text, std::size_t count) {
  std::size_t parts = 0;
  std::size_t at = 0;
  while (true) {
    std::size_t digits = 0;
    while (at < count && IsDigit(text[at]) && digits < 3) ++at, ++digits;
    // A fourth digit is left for the dot check, so "1234." fails there.
    if (digits == 0 || ++parts > 4) return false;
    if (at == count) return parts == 4;
    if (text[at] != '.') return false;
    ++at;
  }
}

// Groups of one to four hexadecimal digits parted by ":", at most one "::", the last two groups
// possibly written as a dotted quad, eight groups in all or fewer with "::".
bool IsIpv6(const char* text, std::size_t count) {
  const char* const end = text + count;
  // A zone after "%" must be one or more letters or digits, and the rest is parsed without it, so
  // "fe80::1%12" is checked as "fe80::1".
  const char* zone = std::find(text, end, '%');
  if (zone != end) {
    if (zone + 1 == end || !std::all_of(zone + 1, end, IsAlphaNumeric)) return false;
    count = static_cast<std::size_t>(zone - text);
  }
  std::size_t groups = 0;
  bool elided = false;
  std::size_t at = 0;
  if (count >= 2 && text[0] == ':' && text[1] == ':') {
    elided = true;
    at = 2;
    if (at == count) return true;
  }
  while (at < count) {
    std::size_t start = at;
    while (at < count && IsHexDigit(text[at])) ++at;
    if (at < count && text[at] == '.') {
      if (!IsDottedQuad(text + start, count - start)) return false;
      groups += 2;
      at = count;
      break;
    }
    const std::size_t digits = at - start;
    if (digits == 0 || digits > 4) return false;
    ++groups;
    if (at == count) break;
    if (text[at] != ':') return false;
    ++at;
    if (at < count && text[at] == ':') {
      if (elided) return false;
      elided = true;
      ++at;
    } else if (at == count) {
      return false;  // a single ":" at the end
    }
  }
  // With "::" at least one group is left out, so fewer than eight must be written: "::1" passes
  // and "1:2:3:4:5:6:7" fails.
  return elided ? groups < 8 : groups == 8;
}

}  // namespace

bool StartsWithAddress(const char* text, std::size_t count, std::size_t* length) {
  std::size_t end = 0;
  while (end < count && !IsBlank(text[end])) ++end;
  if (end == 0 || !(IsIpv4(text, end) || IsIpv6(text, end))) return false;
  *length = end;
  return true;
}

bool CouldBeResolverEntry(const char* line, std::size_t length) {
  if (std::memchr(line, 0, length) != nullptr) return false;
  std::size_t at = 0;
  while (at < length && IsBlank(line[at])) ++at;
  std::size_t address = 0;
  if (!StartsWithAddress(line + at, length - at, &address)) return false;
  return at + address < length && IsBlank(line[at + address]);
}

bool PlainEntryReader::Next(std::wstring* line) {
  while (at_ < bytes_.size()) {
    const std::size_t feed = bytes_.find('\n', at_);
    const std::size_t stop = feed == std::string::npos ? bytes_.size() : feed;
    buffer_.clear();
    for (std::size_t i = at_; i < stop; ++i) {
      if (bytes_[i] != '\r') buffer_.push_back(bytes_[i]);
    }
    // at_ moves past the line feed, or one past the end when there is none, which ends the loop.
    at_ = stop + 1;
    if (CouldBeResolverEntry(buffer_.data(), buffer_.size())) {
      *line = MultiByteToWide(buffer_.data(), static_cast<int>(buffer_.size()), os::kCodePageAnsi);
      return true;
    }
  }
  return false;
}

}  // namespace QV
