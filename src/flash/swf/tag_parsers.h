#pragma once
// Parsers of single tag bodies, used by the tag stream reader. Each throws TruncatedData (or
// another SwfError) when the body is damaged; the caller drops that tag.
#include <cstdint>
#include <span>
#include <vector>

#include "flash/swf/byte_reader.h"
#include "flash/swf/movie.h"
#include "flash/swf/parse_context.h"

namespace fw::swf {

namespace tag {
enum : std::uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineSound = 14,
    StartSound = 15,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    DefineVideoStream = 60,
    VideoFrame = 61,
    ExportAssets = 56,
    ImportAssets = 57,
    DoInitAction = 59,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DefineFont3 = 75,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    StartSound2 = 89,
    DefineBitsJpeg4 = 90,
};
}  // namespace tag

Shape ReadShape(ByteReader& r, std::uint16_t code, ParseContext& ctx);
MorphShape ReadMorphShape(ByteReader& r, std::uint16_t code, ParseContext& ctx);
// Records of a SHAPE without style arrays (glyphs, morph edges) with fillCount/lineCount styles in
// force; damaged records end the list (what was read is kept).
std::vector<ShapeRecord> ReadShapeRecords(ByteReader& r, std::uint8_t shapeVersion,
                                          std::size_t fillCount, std::size_t lineCount,
                                          ParseContext& ctx);

Bitmap ReadBitmap(std::span<const std::uint8_t> body, std::uint16_t code, ParseContext& ctx);

Font ReadFont(ByteReader& r, std::uint16_t code, ParseContext& ctx);
Text ReadText(ByteReader& r, std::uint16_t code, ParseContext& ctx);
EditText ReadEditText(ByteReader& r, ParseContext& ctx);
Button ReadButton(ByteReader& r, std::uint16_t code, ParseContext& ctx);
void ApplyButtonCxform(Button& button, ByteReader& r);

// Appends the records of a FILTERLIST to `out`; an unknown filter id throws, leaving the ones
// before it in `out` (nothing after it can be found).
void ReadFilters(ByteReader& r, ParseContext& ctx, FilterList& out);
PlaceObject ReadPlaceObject(ByteReader& r, std::uint16_t code, ParseContext& ctx);
ActionList ReadActions(ByteReader& r, ParseContext& ctx);
// The bytes of an action block up to the end of its tag, charged to the budget.
ActionCode CopyActionCode(std::span<const std::uint8_t> bytes, ParseContext& ctx);

VideoStream ReadVideoStream(ByteReader& r);
// Adds the packet of a VideoFrame tag to its stream, which must be defined already.
void AddVideoFrame(Movie& movie, ByteReader& r, ParseContext& ctx);

Sound ReadDefineSound(ByteReader& r, ParseContext& ctx);
StartSound ReadStartSound(ByteReader& r, std::uint16_t code, ParseContext& ctx);
SoundStreamHead ReadSoundStreamHead(ByteReader& r);
Sound ReadDefineSound(ByteReader& r, ParseContext& ctx);
StartSound ReadStartSound(ByteReader& r, std::uint16_t code, ParseContext& ctx);
SoundStreamHead ReadSoundStreamHead(ByteReader& r);
VideoStream ReadVideoStream(ByteReader& r);
// Adds the packet of a VideoFrame tag to its stream, which must be defined already.
void AddVideoFrame(Movie& movie, ByteReader& r, ParseContext& ctx);

}  // namespace fw::swf
