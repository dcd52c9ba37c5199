#pragma once
// A file written beside its target under a hidden temporary name and renamed over the target only
// when complete, so an error never leaves a half-written file (nor harms an older one). The
// temporary is made at once, so a place that cannot be written is found before any work.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fw::cli {

class OutputFile {
public:
    // Throws std::runtime_error naming the target and the reason when its folder cannot be
    // written.
    explicit OutputFile(std::filesystem::path target);
    ~OutputFile();  // removes the temporary unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& WorkPath() const { return work_; }
    // Replaces the temporary's contents.
    void Write(const std::vector<std::uint8_t>& bytes);
    // Flushes the temporary to the disk and renames it over the target; returns the size
    // written.
    std::uintmax_t Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path work_;
};

// Writes `bytes` as the file `path`; throws std::runtime_error naming `shownAs` and the reason
// (such as "No space left on device").
void WriteWholeFile(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size,
                    const std::filesystem::path& shownAs);

}  // namespace fw::cli
