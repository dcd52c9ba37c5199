// The tag stream of the main timeline and of sprites: definitions go to the dictionary,
// control tags to the frames of their timeline.
#include "swf/reader.h"

#include <fstream>

#include "swf/byte_reader.h"
#include "swf/error.h"
#include "swf/parse_context.h"
#include "swf/tag_parsers.h"

namespace fw::swf {

namespace {

std::string tagName(std::uint16_t code) {
    return "tag " + std::to_string(code);
}

class MovieReader {
public:
    MovieReader(Movie& movie, ParseContext& ctx) : movie_(movie), ctx_(ctx) {}

    void readTimeline(ByteReader& stream, Timeline& timeline, bool isSprite) {
        Frame frame;
        while (stream.remaining() >= 2) {
            const std::uint16_t head = stream.u16();
            const std::uint16_t code = head >> 6;
            std::size_t length = head & 0x3F;
            if (length == 0x3F) {
                if (stream.remaining() < 4) break;
                length = stream.u32();
            }
            if (length > stream.remaining()) {
                ctx_.warn(tagName(code) + " is cut off by the end of the data");
                length = stream.remaining();
            }
            const auto body = stream.bytes(length);
            if (code == tag::End) break;
            if (code == tag::ShowFrame) {
                ctx_.charge(sizeof(Frame));
                timeline.frames.push_back(std::move(frame));
                frame = Frame{};
                continue;
            }
            try {
                if (!readControlTag(code, body, frame, isSprite) && !isSprite) readDefinition(code, body);
            } catch (const BudgetExceeded&) {
                throw;
            } catch (const SwfError& e) {
                ctx_.warn(tagName(code) + " dropped: " + e.what());
            }
        }
        // Tags after the last ShowFrame belong to no frame.
    }

private:
    // Returns false when the tag is not a control tag.
    bool readControlTag(std::uint16_t code, std::span<const std::uint8_t> body, Frame& frame, bool isSprite) {
        ByteReader r(body);
        switch (code) {
        case tag::PlaceObject:
        case tag::PlaceObject2:
        case tag::PlaceObject3:
            ctx_.charge(sizeof(DisplayTag));
            frame.displayTags.emplace_back(readPlaceObject(r, code, ctx_));
            return true;
        case tag::RemoveObject:
            r.u16();
            [[fallthrough]];
        case tag::RemoveObject2:
            ctx_.charge(sizeof(DisplayTag));
            frame.displayTags.emplace_back(RemoveObject{r.u16()});
            return true;
        case tag::FrameLabel:
            frame.labels.push_back(r.string());
            ctx_.charge(sizeof(std::string) + frame.labels.back().size());
            return true;
        case tag::DoAction:
            if (!ctx_.actionScript3) frame.actions.push_back(readActions(r, ctx_));
            return true;
        case tag::SetBackgroundColor:
            if (!isSprite && !movie_.hasBackgroundColor) {
                movie_.backgroundColor = r.rgb();
                movie_.hasBackgroundColor = true;
            }
            return true;
        default:
            return false;
        }
    }

    template <class T>
    void define(std::uint16_t id, T&& character) {
        movie_.dictionary.try_emplace(id, std::forward<T>(character));
    }

    void readDefinition(std::uint16_t code, std::span<const std::uint8_t> body) {
        ByteReader r(body);
        switch (code) {
        case tag::DefineShape:
        case tag::DefineShape2:
        case tag::DefineShape3:
        case tag::DefineShape4: {
            Shape s = readShape(r, code, ctx_);
            define(s.id, std::move(s));
            break;
        }
        case tag::DefineMorphShape:
        case tag::DefineMorphShape2: {
            MorphShape m = readMorphShape(r, code, ctx_);
            define(m.id, std::move(m));
            break;
        }
        case tag::JpegTables:
            ctx_.charge(body.size());
            ctx_.jpegTables.assign(body.begin(), body.end());
            break;
        case tag::DefineBits:
        case tag::DefineBitsJpeg2:
        case tag::DefineBitsJpeg3:
        case tag::DefineBitsJpeg4:
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2: {
            Bitmap b = readBitmap(body, code, ctx_);
            define(b.id, std::move(b));
            break;
        }
        case tag::DefineFont:
        case tag::DefineFont2:
        case tag::DefineFont3: {
            Font f = readFont(r, code, ctx_);
            define(f.id, std::move(f));
            break;
        }
        case tag::DefineText:
        case tag::DefineText2: {
            Text t = readText(r, code, ctx_);
            define(t.id, std::move(t));
            break;
        }
        case tag::DefineEditText: {
            EditText e = readEditText(r, ctx_);
            define(e.id, std::move(e));
            break;
        }
        case tag::DefineButton:
        case tag::DefineButton2: {
            Button b = readButton(r, code, ctx_);
            define(b.id, std::move(b));
            break;
        }
        case tag::DefineButtonCxform: {
            const std::uint16_t id = r.u16();
            auto it = movie_.dictionary.find(id);
            if (it == movie_.dictionary.end()) break;
            if (auto* button = std::get_if<Button>(&it->second); button && button->version == 1)
                applyButtonCxform(*button, r);
            break;
        }
        case tag::DefineSprite: {
            Sprite s;
            s.id = r.u16();
            s.timeline.declaredFrameCount = r.u16();
            ByteReader nested(r.rest());
            // Sprites hold control tags only, so this never nests further.
            readTimeline(nested, s.timeline, true);
            define(s.id, std::move(s));
            break;
        }
        case tag::FileAttributes:
            if (r.remaining() >= 1 && (r.u8() & 0x08)) {
                ctx_.actionScript3 = true;
                movie_.actionScript3 = true;
            }
            break;
        default:
            break; // sound, metadata, ActionScript 3 and anything unknown
        }
    }

    Movie& movie_;
    ParseContext& ctx_;
};

} // namespace

Movie readMovie(std::span<const std::uint8_t> file) {
    const std::vector<std::uint8_t> data = decompressSwf(file);
    Movie movie;
    movie.version = data[3];
    movie.compression = file[0] == 'C' ? Compression::Zlib : file[0] == 'Z' ? Compression::Lzma : Compression::None;
    movie.declaredFileLength = static_cast<std::uint32_t>(data[4] | (data[5] << 8) | (data[6] << 16)) |
                               (static_cast<std::uint32_t>(data[7]) << 24);
    ByteReader r(std::span<const std::uint8_t>(data).subspan(8));
    try {
        movie.frameSize = r.rect();
        movie.frameRateRaw = r.u16();
        movie.declaredFrameCount = r.u16();
    } catch (const TruncatedData&) {
        throw SwfError("SWF file is truncated: its header is incomplete");
    }
    movie.root.declaredFrameCount = movie.declaredFrameCount;
    ParseContext ctx(movie.version, data.size());
    MovieReader(movie, ctx).readTimeline(r, movie.root, false);
    movie.warnings = ctx.takeWarnings();
    return movie;
}

Movie readMovieFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SwfError("Cannot open SWF file " + path.string());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw SwfError("Cannot read SWF file " + path.string());
    if (static_cast<std::uint64_t>(size) > kMaxBodyBytes + 8)
        throw SwfError("SWF file " + path.string() + " is larger than the 256 MiB limit");
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw SwfError("Cannot read SWF file " + path.string());
    return readMovie(bytes);
}

} // namespace fw::swf
