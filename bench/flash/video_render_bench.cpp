// Frames per second of playing and drawing movies of embedded video at 800x600: played in order
// (one packet decoded per frame), jumped around at random (decoding from key frames) and held on
// one frame, next to the movie's own frame rate and to plain QPainter fills of the same area in
// the same run. The videos are the testsrc pattern encoded by the ffmpeg tool.
//
//   bench_video_render [--seconds S]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "flash/movie_renderer.h"
#include "flash/swf/reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// This is the encoded video's size. VideoMovie also uses it as the stage size in twips.
constexpr int kWidth = 480;
constexpr int kHeight = 360;
// 96 frames at 24 fps make 4 seconds of video. With -g 24 below, a key frame falls every 24
// frames.
constexpr int kFrames = 96;
constexpr int kRate = 24;

// It counts calls until the time has passed, with at least 3 calls. 40 calls in 0.5 s give 80 per
// second.
template <class Step>
double Rate(double seconds, Step&& step) {
    QElapsedTimer timer;
    timer.start();
    long long count = 0;
    while (count < 3 || timer.nsecsElapsed() < static_cast<qint64>(seconds * 1e9)) {
        step();
        ++count;
    }
    return static_cast<double>(count) / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

// The shade changes on each call so every fill writes new values. A painter is opened per call, so
// its setup is timed too.
double PlainFillRate(QSize size, double seconds) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    int shade = 0;
    return Rate(seconds, [&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(QPoint(0, 0), size), QColor(shade, 128, 255 - shade));
        shade = (shade + 1) & 255;
    });
}

// Video packets of an FLV file as SWF keeps them: screen video with its frame-type byte, H.263
// without it.
std::vector<Bytes> FlvPackets(const std::string& path, bool keepTypeByte) {
    // The whole file is read into memory. If the open fails the vector is empty and no packets are
    // found.
    std::ifstream in(path, std::ios::binary);
    const Bytes flv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> packets;
    // The loop skips the 9-byte FLV header and the first 4-byte previous-tag size. Each tag has an
    // 11-byte header whose bytes 1-3 give the body size, big-endian. A 1000-byte body therefore
    // advances at by 1015.
    for (std::size_t at = 13; at + 11 <= flv.size();) {
        const std::size_t size = (flv[at + 1] << 16) | (flv[at + 2] << 8) | flv[at + 3];
        // A truncated last tag ends the scan.
        if (at + 11 + size > flv.size()) break;
        // Type 9 marks video tags. A body of one byte or less is only the type byte and is
        // skipped.
        if (flv[at] == 9 && size > 1)
            packets.emplace_back(flv.begin() +
                                     static_cast<std::ptrdiff_t>(at + 11 + (keepTypeByte ? 0 : 1)),
                                 flv.begin() + static_cast<std::ptrdiff_t>(at + 11 + size));
        at += 11 + size + 4;
    }
    return packets;
}

// Writes a 16-bit value little-endian, as SWF fields are stored.
void U16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// It always uses the long tag form: the code shifted left 6 with length field 0x3F, then a 32-bit
// little-endian length. Code 61 gives 3967.
void Tag(Bytes& out, unsigned code, const Bytes& body) {
    U16(out, code << 6 | 0x3F);
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
}

// An uncompressed SWF 8 movie of the stage's size: the stream at depth 1, one packet and one
// ratio per frame.
Bytes VideoMovie(const std::vector<Bytes>& packets, std::uint8_t codecId) {
    Bytes tags;
    Bytes stream;
    // This is the DefineVideoStream body: character 1, the frame count, width, height, a flags
    // byte of 0 and the codec id.
    U16(stream, 1);
    U16(stream, static_cast<unsigned>(packets.size()));
    U16(stream, kWidth);
    U16(stream, kHeight);
    stream.push_back(0);
    stream.push_back(codecId);
    Tag(tags, 60, stream);
    // Each packet becomes a VideoFrame for stream 1 numbered k, a PlaceObject2 at depth 1 and a
    // ShowFrame.
    for (std::size_t k = 0; k < packets.size(); ++k) {
        Bytes frame;
        U16(frame, 1);
        U16(frame, static_cast<unsigned>(k));
        frame.insert(frame.end(), packets[k].begin(), packets[k].end());
        Tag(tags, 61, frame);
        Bytes place;
        place.push_back(k == 0 ? 0x12 : 0x11);  // ratio, and the character or "move"
        U16(place, 1);
        // Only the first placement names character 1. Later ones move the object already at depth
        // 1 and set only the ratio k, which selects video frame k.
        if (k == 0) U16(place, 1);
        U16(place, static_cast<unsigned>(k));
        Tag(tags, 26, place);
        Tag(tags, 1, {});
    }
    // The End tag closes the tag list.
    Tag(tags, 0, {});
    // RECT: a 5-bit field size, then xMin, xMax, yMin, yMax in twips, 15 bits each.
    Bytes header = {'F', 'W', 'S', 8, 0, 0, 0, 0};
    std::vector<bool> bits;
    auto put = [&](std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
    };
    // 15 bits hold the largest value, 480*20 = 9600 twips. 5 + 4*15 = 65 bits, padded to 9 bytes.
    put(15, 5);
    for (std::uint32_t field : {0u, kWidth * 20u, 0u, kHeight * 20u}) put(field, 15);
    while (bits.size() % 8 != 0) bits.push_back(false);
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t byte = 0;
        for (std::size_t b = 0; b < 8; ++b)
            byte = static_cast<std::uint8_t>(byte << 1 | bits[i + b]);
        header.push_back(byte);
    }
    // The frame rate is 8.8 fixed point, so 24 << 8 encodes 24.0.
    U16(header, kRate << 8);
    U16(header, static_cast<unsigned>(packets.size()));
    header.insert(header.end(), tags.begin(), tags.end());
    const auto total = static_cast<std::uint32_t>(header.size());
    // The length in bytes 4-7 covers the whole file, header included, so it can only be filled in
    // last.
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    return header;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    double seconds = 0.5;
    // Only --seconds followed by a value is read, floored at 0.05. Other arguments are ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seconds") seconds = std::max(0.05, std::atof(argv[++i]));
    QTemporaryDir dir;
    const QSize size(800, 600);
    // The fill rate is measured once and used as the reference for every codec and mode.
    const double fill = PlainFillRate(size, seconds);
    std::printf("%-14s %8s %8s %9s | %8s %8s %9s | %8s %8s %9s\n", "codec", "play fps", "x rate",
                "x fill", "seek fps", "x rate", "x fill", "hold fps", "x rate", "x fill");
    struct Codec {
        const char* encoder;
        std::uint8_t id;
    };
    for (const Codec& codec : {Codec{"flv", 2}, Codec{"flashsv", 3}}) {
        const QString path = dir.filePath(QString(codec.encoder) + ".flv");
        QProcess ffmpeg;
        // -g sets a key frame every kRate frames, which bounds how far back seek mode must decode.
        ffmpeg.start("ffmpeg",
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      QString("testsrc=size=%1x%2:rate=%3").arg(kWidth).arg(kHeight).arg(kRate),
                      "-frames:v", QString::number(kFrames), "-c:v", codec.encoder, "-g",
                      QString::number(kRate), path});
        // The wait is up to two minutes. A failed or missing ffmpeg skips the codec instead of
        // ending the run.
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            std::printf("%-14s ffmpeg could not encode it\n", codec.encoder);
            continue;
        }
        // Id 2 is the H.263 stream, whose type byte is dropped. Screen video keeps it, as the
        // FlvPackets comment describes.
        const auto packets = FlvPackets(path.toStdString(), codec.id != 2);
        auto movie = std::make_shared<const fw::swf::Movie>(
            fw::swf::ReadMovie(VideoMovie(packets, codec.id)));
        double fps[3];
        // Mode 0 ticks once per render, mode 1 jumps to a seeded random frame, and mode 2 redraws
        // the current frame without advancing. A new player and renderer per mode keep state from
        // carrying over.
        for (int mode = 0; mode < 3; ++mode) {
            fw::swf::Player player(movie);
            fw::MovieRenderer renderer(movie);
            std::mt19937 random(7);
            fps[mode] = Rate(seconds, [&] {
                if (mode == 0) player.Tick();
                if (mode == 1)
                    player.GotoFrame(std::uniform_int_distribution<int>(0, kFrames - 1)(random));
                const QImage frame = renderer.RenderFrame(player, size);
                (void)frame;
            });
        }
        std::printf("%-14s %8.1f %8.1f %9.4f | %8.1f %8.1f %9.4f | %8.1f %8.1f %9.4f\n",
                    codec.encoder, fps[0], fps[0] / kRate, fps[0] / fill, fps[1], fps[1] / kRate,
                    fps[1] / fill, fps[2], fps[2] / kRate, fps[2] / fill);
    }
    return 0;
}
