// The anti-hijack pins as the hosts line rule looks them up. A squeezed hosts line is a pin's own
// when it equals the pin's address followed directly by its host name, ignoring ASCII case. The
// index holds that text, case-folded, once per pin, so a line costs one lookup however many pins
// there are. It is keyed by address and name together: a squeezed line has no blank left to tell
// where the address ends, so "1.2.3.45example.com" is the pin of "5example.com" to 1.2.3.4.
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

  // Whether squeezed, already lower-cased, is some pin's address followed by its host name.
  bool Matches(const std::wstring& squeezed) const;

 private:
  std::unordered_set<std::wstring> folded_;
  // Pins whose text holds a zero character. The comparison of terminated texts ends there, so
  // only the part before it and the length count; these few are compared one by one.
  std::vector<std::wstring> withZero_;
};

}  // namespace QV
