// The anti-hijack pins as the hosts line rule looks them up. A squeezed, lower-cased hosts line is
// a pin's own when it equals the pin's address followed directly by its host name, each pair of
// characters equal as they are or in upper case (Unicode's simple case mapping, as the system
// maps it). The index holds that text in upper case once per pin, and a line is looked up by its
// upper case, so a line costs one lookup however many pins there are. It is keyed by address and
// name together: a squeezed line has no blank left to tell where the address ends, so
// "1.2.3.45example.com" is the pin of "5example.com" to 1.2.3.4.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "items/hosts/anti_hijack_pins.h"

namespace QV {

class HostsPinIndex {
 public:
  HostsPinIndex() = default;
  explicit HostsPinIndex(const AntiHijackPins& pins);

  // The key a squeezed, lower-cased line is looked up by: its upper case, in place.
  static void Fold(std::wstring& lowered);
  // Whether a line folded by Fold is some pin's address followed by its host name.
  bool Matches(const std::wstring& folded) const;

 private:
  std::unordered_set<std::wstring> folded_;
  // Pins whose text holds a zero character, as written. The comparison of terminated texts ends
  // there, so only the part before it and the length count; these few are compared one by one.
  std::vector<std::wstring> withZero_;
};

}  // namespace QV
