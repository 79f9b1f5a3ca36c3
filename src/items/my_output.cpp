/*
 * Sends an item's step text to the log at step level; a null pointer logs nothing.
 */
#include <string>

#include "items/net_fix_item_util.h"
#include "support/log.h"

namespace QV {

void QVNetFixItemUtil::MyOutput(const wchar_t* text) {
  if (text == nullptr) return;
  LogStatement(kLogLevelStep, std::wstring(text), __FILE__, L"QV::QVNetFixItemUtil::MyOutput", 76);
}

}  // namespace QV
