#pragma once
// A small SWF writer for building test movies and fuzz seeds. It serializes the reader's own
// record types (Shape, MorphShape, Font, Text, ...), so a file written from a value reads back
// into an equal value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "swf/movie.h"

namespace fw::swftest {

using Bytes = std::vector<std::uint8_t>;

// MSB-first bit fields and little-endian values.
class BitWriter {
public:
    void ub(unsigned bits, std::uint32_t value);
    void sb(unsigned bits, std::int32_t value);
    void align();
    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void bytes(const Bytes& b);
    void string(const std::string& s); // with its terminator
    void rect(const swf::Rect& r);
    void matrix(const swf::Matrix& m);
    void colorTransform(const swf::ColorTransform& c, bool withAlpha);
    void rgb(swf::Rgba c);
    void rgba(swf::Rgba c);
    const Bytes& data(); // aligned
    std::size_t size() const { return out_.size(); }

    static unsigned signedBits(std::int64_t v);
    static unsigned unsignedBits(std::uint64_t v);

private:
    Bytes out_;
    unsigned used_ = 8; // bits used in the last byte
};

// Convenience builders of the reader's records.
swf::FillStyle solidFill(swf::Rgba color);
swf::FillStyle gradientFill(swf::FillType type, const swf::Matrix& m, std::vector<swf::GradientStop> stops);
swf::FillStyle bitmapFill(std::uint16_t bitmapId, const swf::Matrix& m, swf::FillType type = swf::FillType::ClippedBitmap);
swf::LineStyle lineStyle(std::uint16_t width, swf::Rgba color);
// A closed rectangle outline drawn with fill1 = fill (1-based) and the given line style.
std::vector<swf::ShapeRecord> rectangleRecords(const swf::Rect& r, std::uint32_t fill, std::uint32_t line = 0);
// A shape of one filled rectangle (version 1..4; colours need version 3 for alpha).
swf::Shape rectangleShape(std::uint16_t id, const swf::Rect& r, swf::FillStyle fill, std::uint8_t version = 3);
swf::Matrix translation(double x, double y);

namespace act {
swf::Action stop();
swf::Action play();
swf::Action nextFrame();
swf::Action previousFrame();
swf::Action gotoFrame(std::uint16_t zeroBased);
swf::Action gotoLabel(const std::string& label);
swf::Action push(swf::PushValue value);
swf::Action gotoFrame2(bool play, std::uint16_t sceneBias = 0);
swf::Action setTarget(const std::string& target);
swf::Action raw(std::uint8_t code, Bytes payload = {}); // any other action
} // namespace act

// Tag stream of one timeline: control tags and frames.
class TimelineWriter {
public:
    TimelineWriter& place(const swf::PlaceObject& p);
    // PlaceObject2 creating an instance.
    TimelineWriter& placeNew(std::uint16_t depth, std::uint16_t characterId, const swf::Matrix& m = {},
                             std::optional<std::uint16_t> clipDepth = std::nullopt, const std::string& name = {});
    // PlaceObject2 modifying the instance at depth.
    TimelineWriter& move(std::uint16_t depth, const swf::Matrix& m);
    TimelineWriter& remove(std::uint16_t depth);                     // RemoveObject2
    TimelineWriter& removeObject1(std::uint16_t characterId, std::uint16_t depth); // RemoveObject
    TimelineWriter& label(const std::string& name);
    TimelineWriter& doAction(const swf::ActionList& actions);
    TimelineWriter& showFrame();
    TimelineWriter& rawTag(std::uint16_t code, const Bytes& body, bool longForm = false);
    int frames() const { return frames_; }
    const Bytes& tags() const { return tags_; }

protected:
    Bytes tags_;
    int frames_ = 0;
};

enum class LosslessFormat {
    ColorMapped,      // DefineBitsLossless, format 3 (palette RGB)
    ColorMappedAlpha, // DefineBitsLossless2, format 3 (palette RGBA)
    Rgb15,            // DefineBitsLossless, format 4
    Rgb24,            // DefineBitsLossless, format 5
    Argb32,           // DefineBitsLossless2, format 5
};

class SwfWriter : public TimelineWriter {
public:
    explicit SwfWriter(std::uint8_t version = 10, swf::Rect stage = {0, 4000, 0, 3000}, double frameRate = 12.0);

    SwfWriter& backgroundColor(swf::Rgba c);
    SwfWriter& fileAttributes(std::uint32_t flags);
    SwfWriter& defineShape(const swf::Shape& shape); // tag from shape.version
    SwfWriter& defineMorphShape(const swf::MorphShape& morph);
    // Pixels are premultiplied ARGB (as the reader returns them); palettes are built as needed.
    SwfWriter& defineBitsLossless(std::uint16_t id, std::uint16_t width, std::uint16_t height,
                                  const std::vector<std::uint32_t>& argb, LosslessFormat format);
    SwfWriter& jpegTables(const Bytes& tables);
    SwfWriter& defineBits(std::uint16_t id, const Bytes& jpeg);
    SwfWriter& defineBitsJpeg2(std::uint16_t id, const Bytes& image);
    SwfWriter& defineBitsJpeg3(std::uint16_t id, const Bytes& image, const Bytes& alpha); // alpha zlib-compressed here
    SwfWriter& defineFont(const swf::Font& font);  // tag from font.version
    SwfWriter& defineText(const swf::Text& text);  // tag from text.version
    SwfWriter& defineEditText(const swf::EditText& text);
    SwfWriter& defineButton(const swf::Button& button); // tag from button.version
    SwfWriter& defineSprite(std::uint16_t id, const TimelineWriter& sprite, std::optional<std::uint16_t> frameCount = {});

    // Header overrides for damaged-file tests.
    std::optional<std::uint16_t> frameCountOverride;
    std::optional<std::uint32_t> fileLengthOverride;

    // The file, ended by an End tag.
    Bytes bytes(swf::Compression compression = swf::Compression::None) const;

private:
    std::uint8_t version_;
    swf::Rect stage_;
    double frameRate_;
};

// Serialization pieces used by the writer, exposed for tests that build damaged tags.
Bytes encodeShapeBody(const swf::Shape& shape);
Bytes encodeActions(const swf::ActionList& actions); // with the terminating 0
Bytes zlibCompress(const Bytes& data);

} // namespace fw::swftest
