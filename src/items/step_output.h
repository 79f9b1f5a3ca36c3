// The step output every item writes its step and diagnostic texts through.
#pragma once

namespace QV {
namespace QVNetFixItemUtil {

// One log statement at level 4 carrying text unchanged (its own CR LF ends up inside the
// record). Null does nothing.
void MyOutput(const wchar_t* text);

}  // namespace QVNetFixItemUtil
}  // namespace QV
