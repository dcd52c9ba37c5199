// The tag stream of the main timeline and of sprites: definitions go to the dictionary,
// control tags to the frames of their timeline.
#include "flash/swf/reader.h"

#include <fstream>

#include "flash/swf/byte_reader.h"
#include "flash/swf/error.h"
#include "flash/swf/parse_context.h"
#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// Turns a numeric tag code into a label for warnings, such as "tag 26" for code 26; it never looks
// the code up by name.
std::string TagName(std::uint16_t code) {
    return "tag " + std::to_string(code);
}

// Fills one Movie from a tag stream. ReadTimeline is the entry point, and DefineSprite calls it
// again for the sprite's nested stream. The dictionary, sounds, exports, background and script
// flags go straight into movie_, while the parse context keeps the budget, warnings, JPEG tables
// and the ActionScript 3 flag across all tags.
class MovieReader {
public:
    MovieReader(Movie& movie, ParseContext& ctx) : movie_(movie), ctx_(ctx) {}

    // Each record starts with a 16-bit header: the upper 10 bits are the code and the lower 6 bits
    // the length. For example, 0x0086 gives code 2 and length 6. For 0x0BFF the length field is
    // 0x3F, so the real length comes from the 32-bit value that follows.
    void ReadTimeline(ByteReader& stream, Timeline& timeline, bool isSprite) {
        Frame frame;
        // A header needs two bytes; anything shorter ends the timeline with no warning.
        while (stream.Remaining() >= 2) {
            const std::uint16_t head = stream.U16();
            const std::uint16_t code = head >> 6;
            std::size_t length = head & 0x3F;
            if (length == 0x3F) {
                // A long header cut short ends the timeline silently.
                if (stream.Remaining() < 4) break;
                length = stream.U32();
            }
            // An overlong length is clamped to the remaining bytes, so the last tag is parsed from
            // what is there.
            if (length > stream.Remaining()) {
                ctx_.Warn(TagName(code) + " is cut off by the end of the data");
                length = stream.Remaining();
            }
            // The body is taken from the stream before any parsing. Each parser reads its own
            // ByteReader over this span, so a tag that fails or reads too little cannot shift the
            // position of the next header.
            const auto body = stream.Bytes(length);
            // On End, the frame built since the last ShowFrame is discarded without being pushed.
            if (code == tag::End) break;
            if (code == tag::ShowFrame) {
                ctx_.Charge(sizeof(Frame));
                // The frame is reset after the move because a moved-from Frame has no defined
                // contents.
                timeline.frames.push_back(std::move(frame));
                frame = Frame{};
                continue;
            }
            // Tags are tried in order: sound tags, then control tags, then definitions. The last
            // step runs only on the main timeline, so definition tags inside a sprite are dropped
            // without a warning.
            try {
                if (!ReadSoundTag(code, body, frame, timeline, isSprite) &&
                    !ReadControlTag(code, body, frame, isSprite) && !isSprite)
                    ReadDefinition(code, body);
            } catch (const BudgetExceeded&) {
                // Rethrown so that exceeding the budget ends the whole read instead of dropping
                // just one tag.
                throw;
            } catch (const SwfError& e) {
                // Other parse errors drop only this tag. Anything already pushed into the frame
                // stays.
                ctx_.Warn(TagName(code) + " dropped: " + e.what());
            }
        }
        // Tags after the last ShowFrame belong to no frame.
    }

private:
    // Returns false when the tag is not a sound tag.
    bool ReadSoundTag(std::uint16_t code, std::span<const std::uint8_t> body, Frame& frame,
                      Timeline& timeline, bool isSprite) {
        ByteReader r(body);
        switch (code) {
        case tag::DefineSound:
            // A DefineSound inside a sprite is consumed and ignored. With try_emplace, the first
            // definition of an id wins and later ones are dropped.
            if (!isSprite) {
                Sound s = ReadDefineSound(r, ctx_);
                movie_.sounds.try_emplace(s.id, std::move(s));
            }
            return true;
        case tag::StartSound:
        case tag::StartSound2:
            ctx_.Charge(sizeof(StartSound));
            frame.startSounds.push_back(ReadStartSound(r, code, ctx_));
            return true;
        case tag::SoundStreamHead:
        case tag::SoundStreamHead2:
            // Only the first stream head of a timeline is kept; later ones just warn.
            if (timeline.streamHead)
                ctx_.Warn(TagName(code) + " ignored: the timeline already has a stream head");
            else
                timeline.streamHead = ReadSoundStreamHead(r);
            return true;
        case tag::SoundStreamBlock:
            // The block is stored as raw bytes and charged by its size. A frame keeps only its
            // first block.
            if (frame.streamBlock) {
                ctx_.Warn(TagName(code) + " ignored: a second stream block in one frame");
            } else {
                ctx_.Charge(body.size());
                frame.streamBlock.emplace().data.assign(body.begin(), body.end());
            }
            return true;
        default:
            return false;
        }
    }

    // Returns false when the tag is not a control tag.
    bool ReadControlTag(std::uint16_t code, std::span<const std::uint8_t> body, Frame& frame,
                        bool isSprite) {
        ByteReader r(body);
        switch (code) {
        case tag::PlaceObject:
        case tag::PlaceObject2:
        case tag::PlaceObject3:
            ctx_.Charge(sizeof(DisplayTag));
            frame.displayTags.emplace_back(ReadPlaceObject(r, code, ctx_));
            return true;
        case tag::RemoveObject:
            // RemoveObject has one more 16-bit field before the value that RemoveObject2 holds.
            // That field is skipped so both forms read that value the same way.
            r.U16();
            [[fallthrough]];
        case tag::RemoveObject2:
            ctx_.Charge(sizeof(DisplayTag));
            frame.displayTags.emplace_back(RemoveObject{r.U16()});
            return true;
        case tag::FrameLabel:
            frame.labels.push_back(r.String());
            ctx_.Charge(sizeof(std::string) + frame.labels.back().size());
            return true;
        case tag::DoAction:
            // The three vectors grow together, so index i in each refers to the same DoAction.
            // actionTagIndex records how many display tags came before the action in its frame. In
            // an ActionScript 3 movie (flagged by an earlier FileAttributes) the tag is ignored.
            if (!ctx_.actionScript3) {
                frame.actionCode.push_back(CopyActionCode(body, ctx_));
                frame.actionTagIndex.push_back(frame.displayTags.size());
                frame.actions.push_back(ReadActions(r, ctx_));
            }
            return true;
        case tag::DoInitAction:
            // DoInitAction is kept only on the main timeline. Its first 16 bits are a character id
            // and the rest is copied as raw code.
            if (!ctx_.actionScript3 && !isSprite) {
                const std::uint16_t id = r.U16();
                frame.initActions.push_back({id, CopyActionCode(r.Rest(), ctx_)});
            }
            return true;
        case tag::ImportAssets:
        case tag::ImportAssets2:
            if (!isSprite) {
                Frame::Import import;
                import.url = r.String();
                // Only ImportAssets2 has this extra field between the URL and the count.
                if (code == tag::ImportAssets2) r.U16();  // reserved
                const unsigned count = r.U16();
                for (unsigned i = 0; i < count; ++i) {
                    const std::uint16_t id = r.U16();
                    std::string name = r.String();
                    ctx_.Charge(sizeof(std::pair<std::uint16_t, std::string>) + name.size());
                    import.assets.emplace_back(id, std::move(name));
                }
                ctx_.Charge(sizeof(Frame::Import) + import.url.size());
                frame.imports.push_back(std::move(import));
            }
            return true;
        case tag::ExportAssets:
            if (!isSprite) {
                // Exports are appended in tag order, so a name or id that repeats is stored more
                // than once.
                const unsigned count = r.U16();
                for (unsigned i = 0; i < count; ++i) {
                    const std::uint16_t id = r.U16();
                    std::string name = r.String();
                    ctx_.Charge(sizeof(std::pair<std::string, std::uint16_t>) + name.size());
                    movie_.exports.emplace_back(std::move(name), id);
                }
            }
            return true;
        case tag::VideoFrame:  // sprites hold them too
            // Video frames go straight into the movie whichever timeline holds them.
            AddVideoFrame(movie_, r, ctx_);
            return true;
        case tag::SetBackgroundColor:
            // Only the first background colour on the main timeline takes effect.
            if (!isSprite && !movie_.hasBackgroundColor) {
                movie_.backgroundColor = r.ReadRgb();
                movie_.hasBackgroundColor = true;
            }
            return true;
        default:
            return false;
        }
    }

    template <class T>
    void Define(std::uint16_t id, T&& character) {
        // try_emplace makes the first definition of an id win. A later tag with the same id is
        // parsed and charged, then discarded.
        movie_.dictionary.try_emplace(id, std::forward<T>(character));
    }

    void ReadDefinition(std::uint16_t code, std::span<const std::uint8_t> body) {
        ByteReader r(body);
        switch (code) {
        case tag::DefineShape:
        case tag::DefineShape2:
        case tag::DefineShape3:
        case tag::DefineShape4: {
            Shape s = ReadShape(r, code, ctx_);
            Define(s.id, std::move(s));
            break;
        }
        case tag::DefineMorphShape:
        case tag::DefineMorphShape2: {
            MorphShape m = ReadMorphShape(r, code, ctx_);
            Define(m.id, std::move(m));
            break;
        }
        case tag::JpegTables:
            ctx_.Charge(body.size());
            // The tables are kept in the parse context, which later ReadBitmap calls receive. A
            // second JpegTables replaces the first.
            ctx_.jpegTables.assign(body.begin(), body.end());
            break;
        case tag::DefineBits:
        case tag::DefineBitsJpeg2:
        case tag::DefineBitsJpeg3:
        case tag::DefineBitsJpeg4:
        case tag::DefineBitsLossless:
        case tag::DefineBitsLossless2: {
            Bitmap b = ReadBitmap(body, code, ctx_);
            Define(b.id, std::move(b));
            break;
        }
        case tag::DefineFont:
        case tag::DefineFont2:
        case tag::DefineFont3: {
            Font f = ReadFont(r, code, ctx_);
            Define(f.id, std::move(f));
            break;
        }
        case tag::DefineText:
        case tag::DefineText2: {
            Text t = ReadText(r, code, ctx_);
            Define(t.id, std::move(t));
            break;
        }
        case tag::DefineEditText: {
            EditText e = ReadEditText(r, ctx_);
            Define(e.id, std::move(e));
            break;
        }
        case tag::DefineButton:
        case tag::DefineButton2: {
            Button b = ReadButton(r, code, ctx_);
            Define(b.id, std::move(b));
            break;
        }
        case tag::DefineButtonCxform: {
            const std::uint16_t id = r.U16();
            auto it = movie_.dictionary.find(id);
            if (it == movie_.dictionary.end()) break;
            // The colour transform is applied only to a button already defined with version 1. An
            // unknown id or any other character is skipped without a warning.
            if (auto* button = std::get_if<Button>(&it->second); button && button->version == 1)
                ApplyButtonCxform(*button, r);
            break;
        }
        case tag::DefineVideoStream: {
            VideoStream v = ReadVideoStream(r);
            Define(v.id, std::move(v));
            break;
        }
        case tag::DefineSprite: {
            Sprite s;
            s.id = r.U16();
            s.timeline.declaredFrameCount = r.U16();
            ByteReader nested(r.Rest());
            // byteLength records the size of the sprite's nested tag stream, meaning all bytes
            // after its id and frame count.
            s.timeline.byteLength = static_cast<std::uint32_t>(nested.Remaining());
            // Sprites hold control tags only, so this never nests further.
            ReadTimeline(nested, s.timeline, true);
            Define(s.id, std::move(s));
            break;
        }
        case tag::FileAttributes:
            if (r.Remaining() >= 1) {
                const std::uint8_t flags = r.U8();
                // Bit 0 sets useNetwork. Bit 3 sets the ActionScript 3 flag in both the context,
                // where it gates later DoAction and DoInitAction tags, and the movie. Once set it
                // is never cleared, and an empty body changes nothing.
                movie_.useNetwork = (flags & 0x01) != 0;
                if (flags & 0x08) {
                    ctx_.actionScript3 = true;
                    movie_.actionScript3 = true;
                }
            }
            break;
        default:
            break;  // metadata, ActionScript 3 and anything unknown
        }
    }

    Movie& movie_;
    ParseContext& ctx_;
};

}  // namespace

Movie ReadMovie(std::span<const std::uint8_t> file) {
    const std::vector<std::uint8_t> data = DecompressSwf(file);
    Movie movie;
    movie.version = data[3];
    // The compression kind comes from the first byte of the input as given: 'C' means zlib, 'Z'
    // means LZMA, and anything else means none.
    movie.compression = file[0] == 'C'   ? Compression::Zlib
                        : file[0] == 'Z' ? Compression::Lzma
                                         : Compression::None;
    // The declared length is read little-endian from bytes 4 to 7; for example 10 27 00 00 gives
    // 10000. The top byte is widened to 32 bits before the shift by 24 so the shift happens on an
    // unsigned value.
    movie.declaredFileLength =
        static_cast<std::uint32_t>(data[4] | (data[5] << 8) | (data[6] << 16)) |
        (static_cast<std::uint32_t>(data[7]) << 24);
    // The frame rectangle, rate and count follow the 8-byte prefix.
    ByteReader r(std::span<const std::uint8_t>(data).subspan(8));
    try {
        movie.frameSize = r.ReadRect();
        movie.frameRateRaw = r.U16();
        movie.declaredFrameCount = r.U16();
    } catch (const TruncatedData&) {
        throw SwfError("SWF file is truncated: its header is incomplete");
    }
    movie.root.declaredFrameCount = movie.declaredFrameCount;
    ParseContext ctx(movie.version, data.size());
    MovieReader(movie, ctx).ReadTimeline(r, movie.root, false);
    // Warnings gathered while parsing are moved into the movie.
    movie.warnings = ctx.TakeWarnings();
    return movie;
}

Movie ReadMovieFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SwfError("Cannot open SWF file " + path.string());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A negative tellg means the size could not be found.
    if (size < 0) throw SwfError("Cannot read SWF file " + path.string());
    // The 8 extra bytes allow for the file prefix on top of the body limit.
    if (static_cast<std::uint64_t>(size) > kMaxBodyBytes + 8)
        throw SwfError("SWF file " + path.string() + " is larger than the 256 MiB limit");
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // For an empty file the read is skipped and an empty span goes to ReadMovie.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw SwfError("Cannot read SWF file " + path.string());
    return ReadMovie(bytes);
}

}  // namespace fw::swf
