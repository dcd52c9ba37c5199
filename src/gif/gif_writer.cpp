/*
 * Turns a TGIFImage into GIF bytes in a fixed order: encode the frames that lack data (in index
 * order), sync each frame's control block, settle the revision and screen size, then run PutFile
 * twice over the same image. Encoding fills the frame's shared item and may hand the image its
 * global table, so everything PutFile reads depends on it having run first.
 */
#include "gif/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/bitmap_conversion.h"
#include "codec/color_table.h"
#include "codec/lzw_encoder.h"
#include "gif/color_tables.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "platform/dib_headers.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace fw {
namespace {

// Counts the bytes of the file; the first pass, so that the buffer is allocated once.
class ByteCounter {
public:
    void Put(uint8_t) { ++size_; }
    void Put(const void*, size_t count) { size_ += count; }
    size_t Size() const { return size_; }

private:
    size_t size_ = 0;
};

class ByteBuffer {
public:
    explicit ByteBuffer(size_t capacity) { bytes_.reserve(capacity); }
    void Put(uint8_t byte) { bytes_.push_back(byte); }
    void Put(const void* data, size_t count) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + count);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

template <class Out>
void PutWord(Out& out, uint32_t value) {
    // Little-endian, as GIF stores words: 300 becomes 0x2C then 0x01.
    out.Put(static_cast<uint8_t>(value));
    out.Put(static_cast<uint8_t>(value >> 8));
}

template <class Out>
void PutTable(Out& out, const RgbTable& table) {
    // Three bytes per entry, at most 256 entries: a 16-colour table writes 48 bytes, a negative
    // count none.
    const int32_t count = std::clamp<int32_t>(table.Count, 0, 256);
    out.Put(table.Entries, static_cast<size_t>(count) * 3);
}

// Each line as one sub-block of at most 255 bytes (longer lines are cut, empty ones skipped),
// then the terminator.
template <class Out>
void PutSubBlocks(Out& out, const std::vector<std::string>* lines) {
    if (lines != nullptr) {
        for (const std::string& line : *lines) {
            const size_t n = std::min<size_t>(line.size(), 255);
            // An empty line is skipped because a zero length byte would end the sub-block sequence
            // early.
            if (n == 0) continue;
            out.Put(static_cast<uint8_t>(n));
            out.Put(line.data(), n);
        }
    }
    out.Put(uint8_t{0});
}

template <class Out>
void PutBlock(Out& out, const TExtension& block) {
    out.Put(uint8_t{0x21});
    out.Put(ExtensionLabel(block.Kind));
    const std::vector<std::string>* lines = block.Lines ? &*block.Lines : nullptr;
    switch (block.Kind) {
    case ExtensionKind::ControlBlock:
        // The fixed parts include their own size byte: 6 bytes for the control block (with its
        // terminator), 13 for plain text, 12 for an application block; a comment has none.
        out.Put(block.Fixed.data(), 6);
        break;
    case ExtensionKind::TextBlock:
        out.Put(block.Fixed.data(), 13);
        PutSubBlocks(out, lines);
        break;
    case ExtensionKind::AppBlock:
        out.Put(block.Fixed.data(), 12);
        PutSubBlocks(out, lines);
        break;
    case ExtensionKind::NoteBlock:
        PutSubBlocks(out, lines);
        break;
    }
}

template <class Out>
void PutFile(Out& out, TGIFImage& image) {
    const TGIFData& header = image.Header();
    // A header with no colours writes no global table, and the packed byte and background index
    // then stay 0.
    const bool globalTable = header.Colors.Count > 0;

    out.Put("GIF", 3);
    out.Put(image.Revision() == GifRevision::Revision89a ? "89a" : "87a", 3);

    PutWord(out, static_cast<uint16_t>(image.ScreenWidth()));
    PutWord(out, static_cast<uint16_t>(image.ScreenHeight()));
    uint8_t packed = 0;
    uint8_t background = 0;
    if (globalTable) {
        // Bit 7 marks the global table and the low three bits hold TableBits minus one, so 8 table
        // bits put 7 there.
        packed = static_cast<uint8_t>(0x80 | ((BitsForCount(header.Colors.Count) - 1) << 4) |
                                      ((header.TableBits - 1) & 7));
        if (image.BackdropColor() != clNone) {
            background = static_cast<uint8_t>(
                std::max(FindColorIndex(header.Colors, image.BackdropColor()), 0));
        }
    }
    out.Put(packed);
    out.Put(background);
    out.Put(header.PixelAspect);
    if (globalTable) PutTable(out, header.Colors);

    // Only an animation gets the looping extension; a single frame never does, even with
    // LoopEnabled set.
    if (image.LoopEnabled() && image.FrameCount() > 1) {
        out.Put("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        PutWord(out, image.LoopCount());
        out.Put(uint8_t{0});
    }

    for (int32_t i = 0; i < image.FrameCount(); ++i) {
        TGIFFrame& frame = *image.FrameAt(i);
        TGIFItem& item = frame.Item();
        for (const auto& block : frame.Blocks()) {
            if (block) PutBlock(out, *block);
        }
        out.Put(uint8_t{0x2C});
        PutWord(out, static_cast<uint16_t>(frame.Origin().X));
        PutWord(out, static_cast<uint16_t>(frame.Origin().Y));
        PutWord(out, static_cast<uint16_t>(item.Extent.Width));
        PutWord(out, static_cast<uint16_t>(item.Extent.Height));
        if (frame.OwnTable()) {
            // TableBits is recomputed from the colour count; bit 7 flags the local table and the
            // low bits hold bits minus one, so 4 bits give 0x83.
            item.TableBits = TableBitsFor(item.Colors.Count);
            out.Put(static_cast<uint8_t>(0x80 | (item.TableBits - 1)));
            PutTable(out, item.Colors);
        } else {
            out.Put(uint8_t{0});
        }
        // Every frame must hold encoded data here, which WriteGif ensures by encoding first.
        out.Put(item.Encoded->Memory(), static_cast<size_t>(item.Encoded->Size()));
    }

    // The comment goes after all frames as one comment extension; WriteGif has already set GIF89a
    // for it.
    if (!header.Remarks.empty()) {
        out.Put(uint8_t{0x21});
        out.Put(uint8_t{0xFE});
        PutSubBlocks(out, &header.Remarks);
    }
    out.Put(uint8_t{0x3B});
}

[[noreturn]] void EncodeError() {
    throw EInvalidGraphicOperation(gif_messages::kEncodeError);
}

}  // namespace

void WriteGif(TGIFImage& image, TStream& target) {
    if (image.FrameCount() == 0) throw EInvalidGraphicOperation(gif_messages::kNoData);
    // Encoding comes first: the revision and screen size set next depend on the frames' final
    // items and blocks.
    EncodePendingFrames(image);
    if (!image.Header().Remarks.empty()) image.SetRevision(GifRevision::Revision89a);
    // The screen is rebuilt from zero, so it also shrinks when frames moved or got smaller.
    image.UpdateScreenSize();

    ByteCounter counter;
    PutFile(counter, image);
    // The second pass writes the same bytes as the first: the only store inside PutFile sets the
    // same TableBits both times.
    ByteBuffer buffer(counter.Size());
    PutFile(buffer, image);
    target.WriteBuffer(buffer.Bytes().data(), static_cast<int64_t>(buffer.Bytes().size()));
}

void EncodePendingFrames(TGIFImage& image) {
    for (int32_t i = 0; i < image.FrameCount(); ++i) {
        TGIFFrame& frame = *image.FrameAt(i);
        if (!frame.Item().HasEncodedData()) {
            frame.Item().Encoded.reset();
            // A packed frame is inflated for its encoding only, so a long recording is never
            // held whole.
            const bool packed = frame.BitmapPacked();
            EncodeFromBitmap(frame);
            if (packed) frame.PackBitmap();
        }
        // Every frame is synced, encoded before or not, since delay, key colour or disposal can
        // change after encoding; the key's index is looked up in the colours encoding produced.
        SyncControlBlock(frame);
    }
}

void EncodeFromBitmap(TGIFFrame& frame) {
    const std::shared_ptr<TBitmap>& bitmap = frame.CachedBitmap();
    if (!bitmap || bitmap->IsEmpty()) throw EInvalidGraphicOperation(gif_messages::kNoData);
    switch (bitmap->GetPixelDepth()) {
    case PixelDepth::Bits1:
    case PixelDepth::Bits4:
    case PixelDepth::Bits8: {
        TMemoryStream bmp;
        // 1-, 4- and 8-bit bitmaps already carry a palette and are stored as they are.
        bitmap->SaveToStream(bmp);
        StoreDib(frame, bmp);
        break;
    }
    default: {
        // Deeper bitmaps are reduced to 8 bits: gray levels for a gray frame, so its palette stays
        // gray, otherwise popularity.
        const ReductionMethod method =
            frame.IsGray() ? ReductionMethod::GrayLevels : ReductionMethod::Popularity;
        const std::unique_ptr<TMemoryStream> bmp =
            ConvertBitmapDepth(*bitmap, PixelDepth::Bits8, method);
        StoreDib(frame, *bmp);
        break;
    }
    }
}

void StoreDib(TGIFFrame& frame, TMemoryStream& bmp) {
    bmp.SetPosition(0);
    const std::span<const uint8_t> bytes(bmp.Memory(), static_cast<size_t>(bmp.Size()));
    constexpr size_t kHeaders = BITMAPFILEHEADER::kSize + BITMAPINFOHEADER::kSize;
    if (bytes.size() < kHeaders) EncodeError();
    const BITMAPFILEHEADER fileHeader = ReadFileHeader(bytes);
    const BITMAPINFOHEADER info = ReadInfoHeader(bytes.subspan(BITMAPFILEHEADER::kSize));

    int colorCount = 0;
    switch (info.biBitCount) {
    case 1:
        colorCount = 2;
        break;
    case 4:
        colorCount = 16;
        break;
    case 8:
        colorCount = 256;
        break;
    default:
        EncodeError();
    }
    // The rows must be bottom-up and lie inside the stream, the colour table directly behind a
    // 40-byte info header.
    const uint64_t pixelBytes =
        static_cast<uint64_t>(DibRowBytes(info.biWidth, info.biBitCount, 32)) *
        static_cast<uint64_t>(info.biHeight < 0 ? 0 : info.biHeight);
    // Both sizes must fit the 16 bits GIF stores. bfOffBits is checked against the size before it
    // is subtracted, so the subtraction cannot wrap; at 8 bits the table needs 1024 bytes after
    // the headers.
    if (info.biWidth <= 0 || info.biHeight <= 0 || info.biWidth > 0xFFFF ||
        info.biHeight > 0xFFFF ||
        kHeaders + 4u * static_cast<uint64_t>(colorCount) > bytes.size() ||
        fileHeader.bfOffBits > bytes.size() || pixelBytes > bytes.size() - fileHeader.bfOffBits) {
        EncodeError();
    }

    TGIFItem& item = frame.Item();
    std::vector<RGBQuad> palette(static_cast<size_t>(colorCount));
    // The palette is read right behind the info header, not relative to bfOffBits.
    ReadColorTable(bytes.subspan(kHeaders), palette);
    PaletteToColorTable(item.Colors, palette, colorCount);

    // The coder's stream grows by doubling; the item keeps an exact copy, so that the encoded
    // frames of a long recording hold no slack.
    TMemoryStream coded;
    try {
        // The coder gets exactly the pixel rows (height times the 32-bit aligned row size) from
        // bfOffBits on, and reports progress through the host image.
        LzwEncode(coded, info, bytes.subspan(fileHeader.bfOffBits, static_cast<size_t>(pixelBytes)),
                  frame.Host().ProgressReporter());
    } catch (...) {
        // Partial data would pass for the frame's encoding at the next write: drop it, so the frame
        // is encoded again. The frame's own settings (delay, key colour) stay.
        item.Encoded.reset();
        throw;
    }
    auto encoded = std::make_unique<TMemoryStream>();
    encoded->SetSize(coded.Size());
    std::memcpy(encoded->Memory(), coded.Memory(), static_cast<size_t>(coded.Size()));
    item.Encoded = std::move(encoded);

    item.TableBits = TableBitsFor(item.Colors.Count);
    TGIFData& header = frame.Host().Header();
    // Only a header without colours takes this frame's table; once it has one, every later frame
    // writes its own table, even with identical colours.
    if (header.Colors.Count == 0) {
        header.Colors = item.Colors;
        header.TableBits = item.TableBits;
        frame.SetOwnTable(false);
    } else {
        frame.SetOwnTable(true);
    }
    item.Extent = TGIFExtent{info.biWidth, info.biHeight};
    frame.Host().ExtendScreen(info.biWidth + frame.Origin().X, info.biHeight + frame.Origin().Y);
}

void SyncControlBlock(TGIFFrame& frame) {
    TExtensionList& blocks = frame.Blocks();
    TExtension* control = FindBlock(blocks, ExtensionKind::ControlBlock);
    // A block is created only when some setting differs from its default; an existing block is
    // updated even when all are back to default.
    if (control == nullptr &&
        (frame.DelayMs() > 0 || frame.KeyColor() != clNone || frame.Disposal() != 0)) {
        auto block = std::make_unique<TExtension>(ExtensionKind::ControlBlock);
        // Fixed[0] is the block size 4 and Fixed[5] the terminator; the flags start at 0.
        block->Fixed[0] = 4;
        block->Fixed[1] = 0;
        block->Fixed[5] = 0;
        control = block.get();
        blocks.push_back(std::move(block));
    }
    if (control != nullptr) {
        // Delay is stored in hundredths of a second with fractions dropped: 250 ms becomes 25, 95
        // ms becomes 9.
        const uint16_t delay = static_cast<uint16_t>(frame.DelayMs() / 10);
        control->Fixed[2] = static_cast<uint8_t>(delay);
        control->Fixed[3] = static_cast<uint8_t>(delay >> 8);
        const int32_t index = FindColorIndex(frame.Item().Colors, frame.KeyColor());
        // A key colour found in the frame's table sets transparency bit 0 and its index; otherwise
        // the bit is cleared and the old index byte stays.
        if (index >= 0) {
            control->Fixed[4] = static_cast<uint8_t>(index);
            control->Fixed[1] |= 0x01;
        } else {
            control->Fixed[1] &= static_cast<uint8_t>(~0x01);
        }
        // Mask 0xE3 clears bits 2 to 4 before the disposal goes there: disposal 2 sets 0x08.
        control->Fixed[1] =
            static_cast<uint8_t>((control->Fixed[1] & 0xE3) | ((frame.Disposal() & 7) << 2));
    }
    std::erase_if(blocks, [](const std::unique_ptr<TExtension>& block) {
        return block && block->Kind == ExtensionKind::NoteBlock &&
               (!block->Lines || block->Lines->empty());
    });
    if (!blocks.empty()) frame.Host().SetRevision(GifRevision::Revision89a);
}

}  // namespace fw
