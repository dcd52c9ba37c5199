/*
 * Frames each message as one line: the kind's name, its numbers, then " :" and the escaped text.
 * Decoding splits at the first " :", which numbers can never contain.
 */
#include "cli/job_channel.h"

#include <cerrno>
#include <sstream>
#include <unistd.h>

namespace fw::cli {

namespace {

// Indexed by JobMessage::Kind, so the order must follow the enum's.
constexpr const char* kNames[] = {"progress", "warning", "done", "error", "interrupted"};

// A newline becomes backslash-n and a backslash is doubled, so a real backslash before n never
// reads back as a newline.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end is kept; any other escaped character stands for itself.
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string EncodeJobMessage(const JobMessage& message) {
    std::string line = kNames[static_cast<int>(message.kind)];
    for (const long long n : message.numbers) line += " " + std::to_string(n);
    line += " :" + Escape(message.text) + "\n";
    return line;
}

std::optional<JobMessage> DecodeJobMessage(const std::string& line) {
    const auto colon = line.find(" :");
    if (colon == std::string::npos) return std::nullopt;
    std::istringstream head(line.substr(0, colon));
    std::string name;
    head >> name;
    JobMessage message;
    bool known = false;
    for (int kind = 0; kind < static_cast<int>(std::size(kNames)); ++kind)
        if (name == kNames[kind]) {
            message.kind = static_cast<JobMessage::Kind>(kind);
            known = true;
        }
    if (!known) return std::nullopt;
    long long n = 0;
    while (head >> n) message.numbers.push_back(n);
    message.text = Unescape(line.substr(colon + 2));
    return message;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        // EINTR is retried; any other error or a zero-byte write returns false.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace fw::cli
