#pragma once
// The avi module's one error. A message meant for the user comes as it stands; a failed file
// operation (the WAV reader, the save) also carries its result code (avi_file_errors.h), by which
// the writer chooses the user's message.
#include <cstdint>
#include <string>

#include "platform/exceptions.h"

namespace fw {

class EAviError : public Exception {
public:
    using Exception::Exception;
    // A failed AVI or WAV file operation: `code` says which kind, `detail` what happened (for
    // logs and for messages that name a reason).
    EAviError(std::uint32_t code, const std::string& detail) : Exception(detail), code_(code) {}

    // The result code of a failed file operation; 0 for an error raised with a message only.
    std::uint32_t Code() const { return code_; }

private:
    std::uint32_t code_ = 0;
};

}  // namespace fw
