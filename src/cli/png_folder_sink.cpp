#include "cli/png_folder_sink.h"

#include "app/bridge/bitmap_image.h"
#include "cli/frame_sink.h"
#include "cli/output_file.h"
#include "cli/work_files.h"

#include <QBuffer>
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
// 96 dots per inch.
constexpr int kDotsPerMeter = 3780;

fs::path TargetFolder(const std::string& output) {
    fs::path path(output);
    if (!path.has_filename()) path = path.parent_path();
    return path;
}
}  // namespace

PngFolderSink::PngFolderSink(const ConvertOptions& options)
    : target_(TargetFolder(options.output)) {
    std::string pattern = WorkPattern(target_);
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot write beside \"" + target_.string() +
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
    if (const DepthItem* item = ItemAt(GifDepthItems(), settings.depthIndex);
        item && item->grayscale)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    // A new image takes its resolution from the screen, or a fixed one where the application has
    // none: the frames say 96 dots per inch (Qt's offscreen screen) whatever the conversion ran in.
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    char name[32];
    std::snprintf(name, sizeof name, "frame%05d.png", count_++);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode frame " + std::to_string(count_ - 1) + " of \"" +
                                 target_.string() + "\"");
    WriteWholeFile(work_ / name, reinterpret_cast<const std::uint8_t*>(png.constData()),
                   static_cast<std::size_t>(png.size()), target_ / name);
}

std::uintmax_t PngFolderSink::Commit() {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(work_)) bytes += entry.file_size();
    fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    // Replaces an empty folder of that name.
    if (::rename(work_.c_str(), target_.c_str()) != 0)
        throw std::runtime_error("cannot put in place \"" + target_.string() +
                                 "\": " + std::strerror(errno));
    work_.clear();
    return bytes;
}

}  // namespace fw::cli
