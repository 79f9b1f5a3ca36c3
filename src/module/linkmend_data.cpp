/*
 * Gives QVLinkmendData its deleting destructor, which passes the record and flags to DestroyAs.
 */
#include "linkmend/linkmend_data.h"

#include "support/destroy.h"

namespace QV {

void* QVLinkmendData::DeletingDestructor(unsigned flags) { return DestroyAs(this, flags); }

}  // namespace QV
