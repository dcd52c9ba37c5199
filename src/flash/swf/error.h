#pragma once
// Error raised when an SWF file cannot be read at all (bad signature, truncated header,
// undecodable body). Damage inside a single tag does not raise: that tag is dropped and noted in
// Movie::warnings, as players do.
#include <string>

#include "platform/exceptions.h"

namespace fw::swf {

// The SWF reader's error, the root of its own (truncated data, an exceeded memory budget).
class SwfError : public Exception {
public:
    explicit SwfError(const std::string& message) : Exception(message) {}
};

}  // namespace fw::swf
