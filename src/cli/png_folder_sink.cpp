#include "cli/png_folder_sink.h"

#include "app/bridge/bitmap_image.h"
#include "cli/frame_sink.h"

#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace fw::cli {

namespace fs = std::filesystem;

namespace {
fs::path TargetFolder(const std::string& output) {
    fs::path path(output);
    if (!path.has_filename()) path = path.parent_path();
    return path;
}
}  // namespace

PngFolderSink::PngFolderSink(const ConvertOptions& options)
    : target_(TargetFolder(options.output)) {
    const fs::path parent = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    std::string pattern = (parent / ("." + target_.filename().string() + ".partXXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a work folder beside \"" + target_.string() +
                                 "\": " + std::strerror(errno));
    work_ = pattern;
}

PngFolderSink::~PngFolderSink() {
    if (!work_.empty()) {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }
}

void PngFolderSink::Append(const TBitmap& captured, const FrameSettings& settings) {
    TBitmap frame;
    frame.CopyFrom(&captured);
    ApplyDepthItem(frame, GifDepthItems(), settings.depthIndex);
    // Opaque RGB32 whatever the depth, so every frame is written as a true-colour PNG.
    QImage picture = BitmapToImage(frame).convertToFormat(QImage::Format_RGB32);
    const auto items = GifDepthItems();
    if (settings.depthIndex >= 0 && static_cast<size_t>(settings.depthIndex) < items.size() &&
        items[static_cast<size_t>(settings.depthIndex)].grayscale)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    char name[32];
    std::snprintf(name, sizeof name, "frame%05d.png", count_++);
    const fs::path file = work_ / name;
    if (!picture.save(QString::fromStdString(file.string()), "PNG"))
        throw std::runtime_error("cannot write \"" + file.string() + "\"");
}

std::uintmax_t PngFolderSink::Commit() {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(work_)) bytes += entry.file_size();
    fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::rename(work_, target_);  // replaces an empty folder of that name
    work_.clear();
    return bytes;
}

}  // namespace fw::cli
