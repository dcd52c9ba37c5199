#pragma once
// What a conversion process tells the batch that started it, one line a message over a pipe:
// progress, warnings and the result. Text is escaped so that a message stays on its line.

#include <optional>
#include <string>
#include <vector>

namespace fw::cli {

struct JobMessage {
    enum class Kind { Progress, Warning, Done, Error, Interrupted };
    Kind kind = Kind::Warning;
    std::vector<long long> numbers;  // progress: frames, ms, endMs; done: frames, width,
                                     // height, bytes, sourceMs, cut
    std::string text;                // a warning, the error, or done's note
};

std::string EncodeJobMessage(const JobMessage& message);

// The message of one line (without its newline); nullopt for a line that is none.
std::optional<JobMessage> DecodeJobMessage(const std::string& line);

// Writes the whole of `text` to `fd`, retrying short writes; false when the reader is gone.
bool WriteAll(int fd, const std::string& text);

}  // namespace fw::cli
