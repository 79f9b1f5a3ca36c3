#include "items/net_fix_item_util.h"

namespace QV {

// The reset needs the adapter selection and the system tool directory, which are not part of
// the module yet; until they are, the tool counts as not found.
bool QVNetFixItemUtil::ResetNetStack() { return false; }

}  // namespace QV
