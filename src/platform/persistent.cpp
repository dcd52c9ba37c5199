/*
 * Default copying hands the work to the source's CopyTo, which by default raises the assignment
 * error naming both classes.
 */
#include "platform/persistent.h"

#include "platform/exceptions.h"

namespace fw {

void TPersistent::CopyFrom(const TPersistent* source) {
    if (source == nullptr) RaiseAssignError("nil", ClassName());
    source->CopyTo(*this);
}

void TPersistent::CopyTo(TPersistent& dest) const {
    RaiseAssignError(ClassName(), dest.ClassName());
}

}  // namespace fw
