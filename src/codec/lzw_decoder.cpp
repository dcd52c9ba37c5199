/*
 * Decodes one GIF frame's LZW image data into a bottom-up DIB area. LzwDecode checks the header
 * geometry, then runs Decode with a PixelWriter over the area and heap-held code tables. Decode
 * reads the minimum code size and pulls variable-width codes through CodeReader, which refills
 * from the length-prefixed sub-blocks. It expands each code through the prefix and suffix chains
 * onto a stack and pops the pixels to PixelWriter, which packs them at 1, 4 or 8 bits. The table
 * grows the code width up to 12 bits. Decoding ends at the end code, when every row is written, on
 * tolerated damage, or with a read error when data runs out.
 */
#include "codec/lzw_decoder.h"

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "codec/codec_messages.h"
#include "codec/dib_rows.h"
#include "codec/progress_ending.h"

namespace fw {
namespace {

using codec_messages::kBadCodeSize;
using codec_messages::kBadData;

// Codes are at most 12 bits wide, so there are 4096 table slots.
constexpr std::uint32_t kMaxCodes = 4096;
constexpr std::uint32_t kStackLimit = 4096;  // more entries than this means a looping chain

// Takes codes of the current width from the data sub-blocks, least significant bit first.
class CodeReader {
public:
    explicit CodeReader(TStream& stream) : stream_(stream) {}

    void SetWidth(std::uint32_t width) {
        width_ = width;
        // Example: width 9 gives mask 0x1FF.
        mask_ = (1u << width) - 1;
    }

    // False when the data has ended before a whole code.
    bool Next(std::uint32_t& code) {
        // Each refill first shifts the unread bytes to the front and then appends one sub-block
        // after its length byte. A zero length adds no bits, and the loop goes on while the stream
        // has bytes left.
        while (bitPos_ + width_ > validBits_ && stream_.Position() < stream_.Size()) {
            // Example: bitPos_ 19 drops 2 whole bytes, leaving bitPos_ 3 and validBits_ smaller by
            // 16.
            const std::uint32_t skip = bitPos_ / 8;
            std::memmove(buffer_.data(), buffer_.data() + skip, 3);
            bitPos_ %= 8;
            validBits_ -= 8 * skip;
            std::uint8_t n = 0;
            stream_.ReadBuffer(&n, 1);
            if (n > 0) {
                stream_.ReadBuffer(buffer_.data() + validBits_ / 8, n);
                validBits_ += 8u * n;
            }
        }
        if (bitPos_ + width_ > validBits_) {
            return false;
        }
        const std::uint32_t i = bitPos_ / 8;
        // A 12-bit code shifted by up to 7 bits spans at most 19 bits, so three bytes suffice; a
        // code of 8 bits or fewer spans at most 15 bits, so two bytes do.
        std::uint32_t value = buffer_[i] | (static_cast<std::uint32_t>(buffer_[i + 1]) << 8);
        if (width_ > 8) {
            value |= static_cast<std::uint32_t>(buffer_[i + 2]) << 16;
        }
        value >>= bitPos_ % 8;
        bitPos_ += width_;
        code = value & mask_;
        return true;
    }

private:
    TStream& stream_;
    // Refills keep under 3 unread bytes and append at most 255, so 258 bytes are ever in use.
    std::array<std::uint8_t, 264> buffer_{};
    std::uint32_t bitPos_ = 0;
    std::uint32_t validBits_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t mask_ = 0;
};

// Stores pixels left to right, rows top to bottom, into the bottom-up area; ignores pixels
// beyond the last row.
class PixelWriter {
public:
    PixelWriter(std::uint8_t* area, std::uint32_t width, std::uint32_t height, std::size_t stride,
                unsigned bits)
        : area_(area), width_(width), height_(height), stride_(stride), bits_(bits) {
        if (height_ > 0) {
            // The area is bottom-up, so the first decoded row, the top of the picture, is the last
            // row in memory.
            row_ = area_ + (height_ - 1) * stride_;
        }
    }

    bool Done() const { return y_ >= height_; }
    std::uint32_t Row() const { return y_; }

    void Put(std::uint32_t v) {
        // A zero width stores nothing; pixels past the last row are dropped.
        if (y_ >= height_ || width_ == 0) {
            return;
        }
        switch (bits_) {
        case 8:
            row_[x_] = static_cast<std::uint8_t>(v);
            break;
        case 4: {
            std::uint8_t& b = row_[x_ / 2];
            // The even pixel of a pair overwrites the whole byte, so leftover bits never survive;
            // the odd pixel ORs into the low nibble.
            b = (x_ & 1) ? static_cast<std::uint8_t>(b | v) : static_cast<std::uint8_t>(v << 4);
            break;
        }
        default: {
            std::uint8_t& b = row_[x_ / 8];
            const unsigned shift = 7 - (x_ % 8);
            // The first pixel of each byte overwrites it at the top bit; example: x 10 goes to
            // byte 1 at shift 5.
            b = (x_ % 8 == 0) ? static_cast<std::uint8_t>(v << 7)
                              : static_cast<std::uint8_t>(b | (v << shift));
            break;
        }
        }
        if (++x_ == width_) {
            x_ = 0;
            ++y_;
            if (y_ < height_) {
                // The row pointer moves back one stride per finished row and never past the start
                // of the area.
                row_ -= stride_;
            }
        }
    }

private:
    std::uint8_t* area_;
    std::uint8_t* row_ = nullptr;
    std::uint32_t width_;
    std::uint32_t height_;
    std::size_t stride_;
    unsigned bits_;
    std::uint32_t x_ = 0;
    std::uint32_t y_ = 0;
};

struct DecoderTables {
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint16_t, kMaxCodes> suffix{};
    // Room for a chain of up to kStackLimit + 1 entries plus the root pixel.
    std::array<std::uint16_t, kStackLimit + 2> stack{};
};

// Chain values above this mask count as table codes, and values at or below it count as pixels;
// example: 8 bits gives 0xFF.
std::uint32_t PixelMaskFor(int tableBits) {
    if (tableBits <= 0) {
        return 0;
    }
    if (tableBits >= 16) {
        return 0xFFFF;
    }
    return (1u << tableBits) - 1;
}

void Decode(TStream& stream, const ProgressCallback& progress, bool& damaged, PixelWriter& writer,
            DecoderTables& t, std::uint32_t pixelMask, bool acceptDamaged) {
    std::uint8_t sizeByte = 0;
    stream.ReadBuffer(&sizeByte, 1);
    std::uint32_t minCodeSize = sizeByte;
    if (minCodeSize < 2 || minCodeSize > 9) {
        if (!acceptDamaged) {
            throw EInvalidGraphicOperation(kBadCodeSize);
        }
        damaged = true;
        // Example: a size of 1 is treated as 2, and 12 as 9.
        minCodeSize = minCodeSize < 2 ? 2 : 9;
    }

    // Example: minCodeSize 8 gives clear 256, end 257, first new entry 258, and a start width of 9
    // with limit 512.
    const std::uint32_t clearCode = 1u << minCodeSize;
    const std::uint32_t endCode = clearCode + 1;
    const std::uint32_t firstFree = clearCode + 2;
    std::uint32_t width = minCodeSize + 1;
    std::uint32_t limit = 1u << width;
    std::uint32_t nextFree = firstFree;
    std::uint32_t previous = 0;
    std::uint32_t firstPixel = 0;
    bool tableFull = false;

    CodeReader reader(stream);
    reader.SetWidth(width);
    const std::int64_t streamSize = stream.Size();

    std::uint32_t code = 0;
    bool ended = !reader.Next(code);
    while (!ended && code != endCode && !writer.Done()) {
        // A clear code resets the width and the table; the code after it is written directly as a
        // pixel and becomes `previous`.
        if (code == clearCode) {
            width = minCodeSize + 1;
            limit = 1u << width;
            reader.SetWidth(width);
            nextFree = firstFree;
            if (!reader.Next(code)) {
                ended = true;
                break;
            }
            previous = code;
            firstPixel = code & pixelMask;
            writer.Put(firstPixel);
            tableFull = false;
        } else {
            const std::uint32_t incoming = code;
            std::size_t depth = 0;
            // For a code not yet in the table, its string is the previous string plus that
            // string's first pixel, so firstPixel goes at the bottom of the stack and `previous`
            // is expanded above it.
            if (code >= nextFree) {
                t.stack[depth++] = static_cast<std::uint16_t>(firstPixel);
                code = previous;
            }
            while (code > pixelMask) {
                // A chain longer than the stack can only come from a loop of prefix links.
                if (depth > kStackLimit) {
                    if (!acceptDamaged) {
                        throw EInvalidGraphicOperation(kBadData);
                    }
                    damaged = true;
                    break;
                }
                t.stack[depth++] = t.suffix[code];
                code = t.prefix[code];
            }
            // On tolerated damage this code's pixels are not written, and `ended` stays false, so
            // no read error follows.
            if (damaged) {
                break;
            }
            firstPixel = code & pixelMask;
            // The chain's root is the string's first pixel; it ends the expansion and becomes the
            // suffix of the next table entry.
            t.stack[depth++] = static_cast<std::uint16_t>(firstPixel);
            while (depth > 0) {
                writer.Put(t.stack[--depth]);
            }

            // The new entry is the previous string followed by this string's first pixel. Example:
            // minCodeSize 2 starts at width 3, limit 8; filling entry 7 makes nextFree 8, and the
            // width becomes 4. At width 12 the table stops growing until a clear code.
            if (!tableFull) {
                t.prefix[nextFree] = static_cast<std::uint16_t>(previous);
                t.suffix[nextFree] = static_cast<std::uint16_t>(firstPixel);
                ++nextFree;
                if (nextFree >= limit) {
                    if (width < 12) {
                        ++width;
                        limit <<= 1;
                        reader.SetWidth(width);
                    } else {
                        tableFull = true;
                    }
                }
            }
            // `previous` is the code as read, not the one substituted for a code not yet in the
            // table.
            previous = incoming;
        }

        ended = !reader.Next(code);
        if (progress && streamSize > 0) {
            // Example: position 500 of a 2000-byte stream reports 25.
            const std::int64_t done = stream.Position() * 100 / streamSize;
            progress(ProgressStage::Running, static_cast<std::uint8_t>(done), std::string());
        }
    }
    // Only running out of data sets `ended`; an end code, a full picture, or tolerated damage
    // leave the loop without this error.
    if (ended) {
        throw EReadError();
    }
}

}  // namespace

void LzwDecode(TStream& stream, const BITMAPINFOHEADER& header, const ProgressCallback& progress,
               bool& damaged, std::span<std::uint8_t> pixels, int tableBits, bool acceptDamaged) {
    const unsigned bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8) {
        throw std::invalid_argument("LzwDecode: pixels must be 1, 4 or 8 bits deep");
    }
    const std::size_t stride = dib::RowStride(header.biWidth, bits);
    const std::size_t height = dib::RowCount(header.biHeight);
    // Dividing rather than multiplying height by stride avoids overflow; each row needs a whole
    // stride of bytes.
    if (height > 0 && pixels.size() / height < stride) {
        throw std::invalid_argument("LzwDecode: pixel area smaller than the rows of the header");
    }

    damaged = false;
    // The three tables take about 24 KiB, so they live on the heap rather than the stack.
    auto tables = std::make_unique<DecoderTables>();
    PixelWriter writer(pixels.data(),
                       static_cast<std::uint32_t>(header.biWidth < 0 ? 0 : header.biWidth),
                       static_cast<std::uint32_t>(height), stride, bits);
    if (progress) {
        progress(ProgressStage::Starting, 0, std::string());
    }
    RunReportingEnding(progress, [&] {
        Decode(stream, progress, damaged, writer, *tables, PixelMaskFor(tableBits), acceptDamaged);
    });
}

}  // namespace fw
