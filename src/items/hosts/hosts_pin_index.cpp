/*
 * Folds each pin's address-then-name text to upper case into a hash set, so Matches answers a line
 * folded the same way with one lookup; pin texts holding a zero character stay as written and are
 * compared one by one, case ignored.
 */
#include "items/hosts/hosts_pin_index.h"

#include "support/text_util.h"

namespace QV {

HostsPinIndex::HostsPinIndex(const AntiHijackPins& pins) {
  folded_.reserve(pins.size());
  for (const auto& pin : pins) {
    std::wstring text = pin.second + pin.first;
    if (text.find(L'\0') != std::wstring::npos) {
      withZero_.push_back(std::move(text));
    } else {
      ToUpperLettersInPlace(text);
      folded_.insert(std::move(text));
    }
  }
}

void HostsPinIndex::Fold(std::wstring& lowered) { ToUpperLettersInPlace(lowered); }

bool HostsPinIndex::Matches(const std::wstring& folded) const {
  if (folded_.count(folded) != 0) return true;
  for (const std::wstring& text : withZero_) {
    if (EqualsIgnoringLetterCase(text, folded)) return true;
  }
  return false;
}

}  // namespace QV
