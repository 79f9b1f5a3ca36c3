#include "items/hosts/hosts_pin_index.h"

#include "support/text_util.h"

namespace QV {

HostsPinIndex::HostsPinIndex(const AntiHijackPins& pins) {
  folded_.reserve(pins.size());
  for (const auto& pin : pins) {
    std::wstring text = pin.second + pin.first;
    ToLowerInPlace(text);
    if (text.find(L'\0') != std::wstring::npos) {
      withZero_.push_back(std::move(text));
    } else {
      folded_.insert(std::move(text));
    }
  }
}

bool HostsPinIndex::Matches(const std::wstring& squeezed) const {
  if (folded_.count(squeezed) != 0) return true;
  for (const std::wstring& text : withZero_) {
    if (EqualsNoCase(text, squeezed)) return true;
  }
  return false;
}

}  // namespace QV
