/*
 * Names and clears the temporaries written beside a target. WorkPattern embeds this process's id
 * in each name. RemoveStaleWork lists the target's folder, reads the maker's id from each matching
 * name through MakerOf, and removes those whose maker Running reports gone.
 */
#include "cli/work_files.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <unistd.h>

namespace fw::cli {

namespace fs = std::filesystem;

namespace {

fs::path Folder(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The process named by a temporary's name, or 0 when the name is not one of ours for `target`.
pid_t MakerOf(std::string_view name, const std::string& prefix) {
    // A name with one extra leading dot also counts.
    if (name.starts_with('.') && name.substr(1).starts_with(prefix)) name.remove_prefix(1);
    if (!name.starts_with(prefix)) return 0;
    name.remove_prefix(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The id must be followed by '-': ".a.part-123-Xy9abc" gives 123, while ".a.part-123" gives 0.
    if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-')
        return 0;
    return pid;
}

bool Running(pid_t pid) {
    // Signal 0 only probes. Any failure other than ESRCH, such as EPERM, still counts as running.
    return pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string WorkPattern(const fs::path& target) {
    return (Folder(target) /
            ("." + target.filename().string() + ".part-" + std::to_string(getpid()) + "-XXXXXX"))
        .string();
}

std::vector<fs::path> RemoveStaleWork(const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".part-";
    std::vector<fs::path> stale;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Folder(target), error)) {
        const pid_t pid = MakerOf(entry.path().filename().string(), prefix);
        if (pid != 0 && !Running(pid)) stale.push_back(entry.path());
    }
    std::vector<fs::path> removed;
    // Paths are gathered first, so nothing is deleted while the directory is being iterated.
    for (const fs::path& path : stale) {
        std::error_code ignored;
        if (fs::remove_all(path, ignored) > 0) removed.push_back(path);
    }
    return removed;
}

}  // namespace fw::cli
