// The step output every item writes its step and diagnostic texts through.
#pragma once

namespace QV {
namespace QVNetFixItemUtil {

// One log statement at level 4 carrying text unchanged (its own CR LF ends up inside the
// record). Null does nothing.
//
// The texts the items pass here, the step lines of the item table and the class and function names
// in their log records are a contract with the suite's log readers: they stay byte for byte as
// they are, spelling slips included ("QVLinkmendOperater"), and a new item adds texts of its own
// without touching these.
void MyOutput(const wchar_t* text);

}  // namespace QVNetFixItemUtil
}  // namespace QV
