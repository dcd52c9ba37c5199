#include "cli/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::cli {

namespace fs = std::filesystem;

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
    const fs::path parent = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    std::string pattern = (parent / ("." + target_.filename().string() + ".partXXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a work file beside \"" + target_.string() +
                                 "\": " + std::strerror(errno));
    // mkstemp makes the file private; the result gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    work_ = pattern;
}

OutputFile::~OutputFile() {
    if (!work_.empty()) {
        std::error_code ignored;
        fs::remove(work_, ignored);
    }
}

std::uintmax_t OutputFile::Commit() {
    const std::uintmax_t size = fs::file_size(work_);
    fs::rename(work_, target_);
    work_.clear();
    return size;
}

}  // namespace fw::cli
