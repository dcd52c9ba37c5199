#pragma once
// The exception the AVI writer raises; its message is shown to the user as it stands.
#include "platform/exceptions.h"

namespace fw {

class EAviError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace fw
