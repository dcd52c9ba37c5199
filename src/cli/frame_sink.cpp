/*
 * Checks where the output will go before any work starts, and builds the sink that matches the
 * output kind. CheckOutputPlace compares the output with the input and with the soundtrack by
 * device and inode through stat. A link, or another spelling of the same path, is therefore
 * caught. An output that does not exist yet fails stat, so it never counts as the same file.
 * MakeSink maps each OutputKind to its sink, and MP4 and WebM share one.
 */
#include "cli/frame_sink.h"

#include "cli/avi_sink.h"
#include "cli/gif_sink.h"
#include "cli/png_folder_sink.h"
#include "cli/video_file_sink.h"

#include <stdexcept>
#include <sys/stat.h>

namespace fw::cli {

namespace fs = std::filesystem;

namespace {

// The same file by device and inode, whatever links lead to it.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

void CheckOutputPlace(const ConvertOptions& options) {
    fs::path target(options.output);
    // An output ending in a separator, such as "frames/", has no filename. Its parent path
    // "frames" then becomes the target, and that target's own parent is the folder that must
    // exist.
    if (!target.has_filename()) target = target.parent_path();
    // A bare name such as "out.gif" has an empty parent path, so the current folder is checked
    // instead.
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    if (!fs::is_directory(parent, error))
        throw std::runtime_error("output folder \"" + parent.string() + "\" does not exist");
    if (SameFile(options.input, options.output))
        throw std::runtime_error("output \"" + options.output + "\" is the input \"" +
                                 options.input +
                                 "\" (the same file); choose another output, nothing was written");
    if (!options.wav.empty() && SameFile(options.wav, options.output))
        throw std::runtime_error("output \"" + options.output + "\" is the soundtrack \"" +
                                 options.wav +
                                 "\" (the same file); choose another output, nothing was written");
    if (options.outputKind == OutputKind::PngFolder) {
        // A PNG folder target may be absent or may be an empty folder. An existing file, or a
        // folder that has entries, is refused.
        if (fs::exists(target, error) &&
            (!fs::is_directory(target, error) || !fs::is_empty(target, error)))
            throw std::runtime_error("output \"" + target.string() +
                                     "\" exists and is not an empty folder");
    } else if (fs::is_directory(target, error)) {
        throw std::runtime_error("output \"" + target.string() + "\" is a folder; a " +
                                 target.extension().string() +
                                 " output is written as a file: choose another name");
    }
}

std::unique_ptr<FrameSink> MakeSink(const ConvertOptions& options) {
    switch (options.outputKind) {
    case OutputKind::PngFolder:
        return std::make_unique<PngFolderSink>(options);
    case OutputKind::Gif:
        return std::make_unique<GifSink>(options);
    case OutputKind::Avi:
        return std::make_unique<AviSink>(options);
    case OutputKind::Mp4:
    case OutputKind::WebM:
        return std::make_unique<VideoFileSink>(options);
    }
    // Reached only if outputKind holds a value outside the enumerators, since each enumerator
    // returns above.
    throw std::logic_error("unknown output kind");
}

}  // namespace fw::cli
