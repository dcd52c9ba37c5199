#pragma once
// A small SWF writer for building test movies and fuzz seeds. It serializes the reader's own
// record types (Shape, MorphShape, Font, Text, ...), so a file written from a value reads back
// into an equal value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flash/swf/movie.h"

namespace fw::swftest {

using Bytes = std::vector<std::uint8_t>;

// MSB-first bit fields and little-endian values.
class BitWriter {
public:
    void Ub(unsigned bits, std::uint32_t value);
    void Sb(unsigned bits, std::int32_t value);
    void Align();
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void PutBytes(const Bytes& b);
    void PutString(const std::string& s);  // with its terminator
    void PutRect(const swf::Rect& r);
    void PutMatrix(const swf::Matrix& m);
    void PutColorTransform(const swf::ColorTransform& c, bool withAlpha);
    void PutRgb(swf::Rgba c);
    void PutRgba(swf::Rgba c);
    void PutFilters(const swf::FilterList& filters);  // FILTERLIST
    const Bytes& Data();                              // aligned
    std::size_t Size() const { return out_.size(); }

    static unsigned SignedBits(std::int64_t v);
    static unsigned UnsignedBits(std::uint64_t v);

private:
    Bytes out_;
    unsigned used_ = 8;  // bits used in the last byte
};

// Convenience builders of the reader's records.
swf::FillStyle SolidFill(swf::Rgba color);
swf::FillStyle GradientFill(swf::FillType type, const swf::Matrix& m,
                            std::vector<swf::GradientStop> stops);
swf::FillStyle BitmapFill(std::uint16_t bitmapId, const swf::Matrix& m,
                          swf::FillType type = swf::FillType::ClippedBitmap);
swf::LineStyle MakeLineStyle(std::uint16_t width, swf::Rgba color);
// A closed rectangle outline drawn with fill1 = fill (1-based) and the given line style.
std::vector<swf::ShapeRecord> RectangleRecords(const swf::Rect& r, std::uint32_t fill,
                                               std::uint32_t line = 0);
// A shape of one filled rectangle (version 1..4; colours need version 3 for alpha).
swf::Shape RectangleShape(std::uint16_t id, const swf::Rect& r, swf::FillStyle fill,
                          std::uint8_t version = 3);
swf::Matrix Translation(double x, double y);

namespace act {
swf::Action Stop();
swf::Action Play();
swf::Action NextFrame();
swf::Action PreviousFrame();
swf::Action GotoFrame(std::uint16_t zeroBased);
swf::Action GotoLabel(const std::string& label);
swf::Action Push(swf::PushValue value);
swf::Action GotoFrame2(bool play, std::uint16_t sceneBias = 0);
swf::Action SetTarget(const std::string& target);
swf::Action Raw(std::uint8_t code, Bytes payload = {});  // any other action
}  // namespace act

// Tag stream of one timeline: control tags and frames.
class TimelineWriter {
public:
    TimelineWriter& Place(const swf::PlaceObject& p);
    // PlaceObject2 creating an instance.
    TimelineWriter& PlaceNew(std::uint16_t depth, std::uint16_t characterId,
                             const swf::Matrix& m = {},
                             std::optional<std::uint16_t> clipDepth = std::nullopt,
                             const std::string& name = {});
    // PlaceObject2 modifying the instance at depth.
    TimelineWriter& Move(std::uint16_t depth, const swf::Matrix& m);
    // PlaceObject2 giving the instance at depth a new ratio (the frame a video shows).
    TimelineWriter& Ratio(std::uint16_t depth, std::uint16_t ratio);
    // VideoFrame: one codec packet of a video stream.
    TimelineWriter& VideoFrame(std::uint16_t streamId, std::uint16_t frameNum, const Bytes& packet);
    TimelineWriter& Remove(std::uint16_t depth);                                    // RemoveObject2
    TimelineWriter& RemoveObject1(std::uint16_t characterId, std::uint16_t depth);  // RemoveObject
    TimelineWriter& Label(const std::string& name);
    TimelineWriter& DoAction(const swf::ActionList& actions);
    TimelineWriter& ShowFrame();
    // StartSound, or StartSound2 when className is given.
    TimelineWriter& StartSound(std::uint16_t soundId, const swf::SoundInfo& info = {},
                               const std::string& className = {});
    // SoundStreamHead2 (or SoundStreamHead with version 1); LatencySeek is written for MP3.
    TimelineWriter& SoundStreamHead(const swf::SoundStreamHead& head, int version = 2);
    TimelineWriter& SoundStreamBlock(const Bytes& data);
    TimelineWriter& RawTag(std::uint16_t code, const Bytes& body, bool longForm = false);
    int Frames() const { return frames_; }
    const Bytes& Tags() const { return tags_; }

protected:
    Bytes tags_;
    int frames_ = 0;
};

enum class LosslessFormat {
    ColorMapped,       // DefineBitsLossless, format 3 (palette RGB)
    ColorMappedAlpha,  // DefineBitsLossless2, format 3 (palette RGBA)
    Rgb15,             // DefineBitsLossless, format 4
    Rgb24,             // DefineBitsLossless, format 5
    Argb32,            // DefineBitsLossless2, format 5
};

class SwfWriter : public TimelineWriter {
public:
    explicit SwfWriter(std::uint8_t version = 10, swf::Rect stage = {0, 4000, 0, 3000},
                       double frameRate = 12.0);

    SwfWriter& BackgroundColor(swf::Rgba c);
    SwfWriter& FileAttributes(std::uint32_t flags);
    SwfWriter& DefineShape(const swf::Shape& shape);  // tag from shape.version
    SwfWriter& DefineMorphShape(const swf::MorphShape& morph);
    // Pixels are premultiplied ARGB (as the reader returns them); palettes are built as needed.
    SwfWriter& DefineBitsLossless(std::uint16_t id, std::uint16_t width, std::uint16_t height,
                                  const std::vector<std::uint32_t>& argb, LosslessFormat format);
    SwfWriter& JpegTables(const Bytes& tables);
    SwfWriter& DefineBits(std::uint16_t id, const Bytes& jpeg);
    SwfWriter& DefineBitsJpeg2(std::uint16_t id, const Bytes& image);
    SwfWriter& DefineBitsJpeg3(std::uint16_t id, const Bytes& image,
                               const Bytes& alpha);  // alpha zlib-compressed here
    SwfWriter& DefineFont(const swf::Font& font);    // tag from font.version
    SwfWriter& DefineText(const swf::Text& text);    // tag from text.version
    SwfWriter& DefineEditText(const swf::EditText& text);
    SwfWriter& DefineButton(const swf::Button& button);  // tag from button.version
    // DefineVideoStream from the stream's header fields; its packets are written by VideoFrame.
    SwfWriter& DefineVideoStream(const swf::VideoStream& stream);
    SwfWriter& DefineSound(const swf::Sound& sound);
    SwfWriter& DefineSprite(std::uint16_t id, const TimelineWriter& sprite,
                            std::optional<std::uint16_t> frameCount = {});

    // Header overrides for damaged-file tests.
    std::optional<std::uint16_t> frameCountOverride;
    std::optional<std::uint32_t> fileLengthOverride;

    // The file, ended by an End tag.
    Bytes FileBytes(swf::Compression compression = swf::Compression::None) const;

private:
    std::uint8_t version_;
    swf::Rect stage_;
    double frameRate_;
};

// Serialization pieces used by the writer, exposed for tests that build damaged tags.
Bytes EncodeShapeBody(const swf::Shape& shape);
Bytes EncodeActions(const swf::ActionList& actions);  // with the terminating 0
Bytes ZlibCompress(const Bytes& data);
std::uint8_t EncodeSoundFormat(const swf::SoundFormatInfo& f);
Bytes EncodeSoundInfo(const swf::SoundInfo& info);

}  // namespace fw::swftest
