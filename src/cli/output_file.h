#pragma once
// A file written beside its target under a hidden temporary name and renamed over the target only
// when complete, so an error never leaves a half-written file (nor harms an older one).

#include <cstdint>
#include <filesystem>

namespace fw::cli {

class OutputFile {
public:
    explicit OutputFile(std::filesystem::path target);
    ~OutputFile();  // removes the temporary unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::filesystem::path& WorkPath() const { return work_; }
    // Renames the temporary over the target; returns the size written.
    std::uintmax_t Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path work_;
};

}  // namespace fw::cli
