#pragma once
// Error raised when an SWF file cannot be read at all (bad signature, truncated header,
// undecodable body). Damage inside a single tag does not raise: that tag is dropped and noted in
// Movie::warnings, as players do.
#include <stdexcept>
#include <string>

namespace fw::swf {

class SwfError : public std::runtime_error {
public:
    explicit SwfError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fw::swf
