// DefineSound, StartSound/StartSound2 and the stream sound tags.
#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// An envelope point is 8 bytes; more points than the tag can hold is damage, not a reason to
// reserve memory.
constexpr std::size_t kEnvelopePointBytes = 8;

// The flag bits choose which optional fields follow, read in the order in point, out point, loop
// count, envelope; 0x20 and 0x10 are the two sync flags.
SoundInfo ReadSoundInfo(ByteReader& r, ParseContext& ctx) {
    SoundInfo info;
    const std::uint8_t flags = r.U8();
    info.syncStop = (flags & 0x20) != 0;
    info.syncNoMultiple = (flags & 0x10) != 0;
    if (flags & 0x01) info.inPoint = r.U32();
    if (flags & 0x02) info.outPoint = r.U32();
    if (flags & 0x04) info.loopCount = r.U16();
    if (flags & 0x08) {
        const std::size_t count = r.U8();
        // Each point needs 8 bytes, so a count of 255 needs 2040 bytes left; a shorter body throws
        // before anything is charged or reserved.
        if (count * kEnvelopePointBytes > r.Remaining()) throw TruncatedData();
        ctx.Charge(count * sizeof(SoundEnvelopePoint));
        info.envelope.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            SoundEnvelopePoint p;
            p.pos44 = r.U32();
            p.left = r.U16();
            p.right = r.U16();
            info.envelope.push_back(p);
        }
    }
    return info;
}

}  // namespace

Sound ReadDefineSound(ByteReader& r, ParseContext& ctx) {
    Sound s;
    s.id = r.U16();
    s.format = SoundFormatInfo::FromByte(r.U8());
    s.sampleCount = r.U32();
    // The sound data is everything after the 7 header bytes (id, format, sample count); it is
    // copied and charged to the budget.
    const auto data = r.Rest();
    ctx.Charge(data.size());
    s.data.assign(data.begin(), data.end());
    return s;
}

StartSound ReadStartSound(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    StartSound s;
    // StartSound2 names the sound by a class string instead of a character id; both forms end with
    // the same sound info.
    if (code == tag::StartSound2) {
        s.className = r.String();
        ctx.Charge(s.className.size());
    } else {
        s.soundId = r.U16();
    }
    s.info = ReadSoundInfo(r, ctx);
    return s;
}

SoundStreamHead ReadSoundStreamHead(ByteReader& r) {
    SoundStreamHead h;
    h.playback = SoundFormatInfo::FromByte(r.U8());
    h.stream = SoundFormatInfo::FromByte(r.U8());
    // The playback and stream format bytes come first; only the stream format decides whether
    // LatencySeek is read.
    h.sampleCount = r.U16();
    // Some writers leave LatencySeek out.
    if (h.stream.format == static_cast<std::uint8_t>(SoundFormat::Mp3) && r.Remaining() >= 2)
        h.latencySeek = r.S16();
    return h;
}

}  // namespace fw::swf
