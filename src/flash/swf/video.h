#pragma once
// Embedded video: a DefineVideoStream character with the packets of its VideoFrame tags, kept
// encoded for a decoder. Which packet is a key frame is worked out here, so that a player can
// seek without decoding.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace fw::swf {

namespace video_codec {
enum : std::uint8_t {
    SorensonH263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
    ScreenVideo2 = 6,
};
}  // namespace video_codec

struct VideoPacket {
    // The codec packet as the tag holds it (screen video keeps its leading frame-type byte).
    std::vector<std::uint8_t> data;
    bool keyFrame = false;
    // Empty packets (and VP6 alpha ones holding only the offset) repeat the previous picture.
    bool repeatsPrevious = false;
};

struct VideoStream {
    std::uint16_t id = 0;
    std::uint16_t numFrames = 0;
    std::uint16_t width = 0, height = 0;  // pixels; the picture fills width x height x 20 twips
    std::uint8_t deblocking = 0;          // 0 = as each packet says, 1 = off, 2..5 levels
    bool smoothing = false;
    std::uint8_t codecId = 0;  // video_codec
    // Packets by FrameNum (from 0); numbers at or past numFrames are dropped when read.
    std::map<std::uint16_t, VideoPacket> packets;

    // Frame number an instance with this PlaceObject ratio shows.
    std::uint16_t FrameForRatio(std::uint16_t ratio) const {
        return numFrames == 0 ? ratio : static_cast<std::uint16_t>(ratio % numFrames);
    }
};

// Whether a packet of the codec starts a picture that needs no earlier one. Unknown codecs and
// packets too short to tell are not key frames.
bool IsVideoKeyFrame(std::uint8_t codecId, std::span<const std::uint8_t> packet);
// Whether a packet carries no picture and the previous one stays.
bool IsRepeatPacket(std::uint8_t codecId, std::span<const std::uint8_t> packet);

}  // namespace fw::swf
