// DefineVideoStream and VideoFrame: the stream character and its packets by frame number.
#include <string>

#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// Sorenson H.263: a 17-bit start code, version, temporal reference, a size code (with explicit
// 8- or 16-bit dimensions for codes 0 and 1), then the picture type; type 0 is intra.
bool IsH263KeyFrame(std::span<const std::uint8_t> packet) {
    ByteReader r(packet);
    try {
        if (r.Ub(17) != 1) return false;
        r.Ub(5 + 8);
        const std::uint32_t sizeCode = r.Ub(3);
        if (sizeCode == 0) r.Ub(16);
        if (sizeCode == 1) r.Ub(32);
        return r.Ub(2) == 0;
    } catch (const TruncatedData&) {
        return false;
    }
}

}  // namespace

bool IsRepeatPacket(std::uint8_t codecId, std::span<const std::uint8_t> packet) {
    return packet.empty() || (codecId == video_codec::Vp6Alpha && packet.size() <= 3);
}

bool IsVideoKeyFrame(std::uint8_t codecId, std::span<const std::uint8_t> packet) {
    if (IsRepeatPacket(codecId, packet)) return false;
    switch (codecId) {
    case video_codec::SorensonH263:
        return IsH263KeyFrame(packet);
    case video_codec::ScreenVideo:
    case video_codec::ScreenVideo2:
        return (packet[0] >> 4) == 1;
    case video_codec::Vp6:
        return (packet[0] & 0x80) == 0;
    case video_codec::Vp6Alpha:
        return (packet[3] & 0x80) == 0;
    default:
        return false;
    }
}

VideoStream ReadVideoStream(ByteReader& r) {
    VideoStream v;
    v.id = r.U16();
    v.numFrames = r.U16();
    v.width = r.U16();
    v.height = r.U16();
    const std::uint8_t flags = r.U8();
    v.deblocking = (flags >> 1) & 0x07;
    v.smoothing = (flags & 0x01) != 0;
    v.codecId = r.U8();
    return v;
}

void AddVideoFrame(Movie& movie, ByteReader& r, ParseContext& ctx) {
    const std::uint16_t streamId = r.U16();
    const std::uint16_t frameNum = r.U16();
    const std::span<const std::uint8_t> data = r.Rest();
    auto* stream = [&]() -> VideoStream* {
        auto it = movie.dictionary.find(streamId);
        return it == movie.dictionary.end() ? nullptr : std::get_if<VideoStream>(&it->second);
    }();
    const std::string what =
        "video frame " + std::to_string(frameNum) + " of stream " + std::to_string(streamId);
    if (!stream) throw SwfError(what + " belongs to no video stream");
    if (frameNum >= stream->numFrames)
        throw SwfError(what + " is past the stream's " + std::to_string(stream->numFrames) +
                       " frames");
    if (stream->packets.count(frameNum)) throw SwfError(what + " is there twice");
    ctx.Charge(data.size() + sizeof(VideoPacket) + 64);
    VideoPacket& packet = stream->packets[frameNum];
    packet.data.assign(data.begin(), data.end());
    packet.repeatsPrevious = IsRepeatPacket(stream->codecId, data);
    // A stream starts from its first packet whatever that packet says of itself.
    packet.keyFrame =
        IsVideoKeyFrame(stream->codecId, data) || frameNum == stream->packets.begin()->first;
}

}  // namespace fw::swf
