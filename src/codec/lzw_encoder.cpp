#include "codec/lzw_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/dib_rows.h"
#include "codec/progress_ending.h"

namespace fw {
namespace {

constexpr std::uint32_t kLastCode = 4094;  // assigning this code resets the table
constexpr std::size_t kSubBlockBytes = 255;

// The string table: open addressing over 2^14 slots (at most 4094 strings, so a quarter full),
// each slot holding (prefix << 20) | (suffix << 12) | code. Codes start above 5, so 0 marks an
// empty slot, and a string is found without touching a second table.
//
// The home slot comes from a hash of the string's pixels that is carried along as the string
// grows, so it does not wait for the previous lookup: only the key comparison does. Which slot a
// string lands in has no effect on the codes written, because a lookup always compares the whole
// (prefix, suffix) key.
constexpr std::uint32_t kSlotBits = 14;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kHashFactor = 0x9E3779B1u;

inline std::uint32_t StartHash(std::uint32_t v) {
    return (v + 1) * kHashFactor;
}
inline std::uint32_t GrowHash(std::uint32_t hash, std::uint32_t v) {
    return (hash ^ (v + 1)) * kHashFactor;
}
inline std::uint32_t HomeSlot(std::uint32_t hash) {
    return hash >> (32 - kSlotBits);
}

template <unsigned Bits>
inline std::uint32_t PixelAt(const std::uint8_t* row, std::uint32_t x) {
    if constexpr (Bits == 8) {
        return row[x];
    } else if constexpr (Bits == 4) {
        const std::uint32_t b = row[x >> 1];
        return (x & 1) ? (b & 0x0F) : (b >> 4);
    } else {
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

inline void Store32(std::uint8_t* out, std::uint64_t bits) {
    const auto word = static_cast<std::uint32_t>(bits);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &word, 4);
    } else {
        out[0] = static_cast<std::uint8_t>(word);
        out[1] = static_cast<std::uint8_t>(word >> 8);
        out[2] = static_cast<std::uint8_t>(word >> 16);
        out[3] = static_cast<std::uint8_t>(word >> 24);
    }
}

class LzwCoder {
public:
    LzwCoder(unsigned minCodeSize, TStream& stream, bool deferClear = false)
        : stream_(stream), deferClear_(deferClear), minCodeSize_(minCodeSize),
          clearCode_(1u << minCodeSize), endCode_(clearCode_ + 1),
          slots_(new std::uint32_t[kSlotMask + 1]()), slotOfCode_(new std::uint16_t[4096]()),
          raw_(kRawBytes + 16), framed_(kFramedBytes + 2 * (kSubBlockBytes + 1) + 1) {
        lastCode_ = endCode_;
        width_ = minCodeSize_ + 1;
        limit_ = 1u << width_;
    }

    void PutClear() { Put(clearCode_, width_); }

    template <unsigned Bits>
    void CodeRow(const std::uint8_t* row, std::uint32_t width);

    // Writes the open string, the end code, the last sub-block and the terminator.
    void Finish() {
        std::uint32_t endWidth = width_;
        if (length_ > 0) {
            Put(prefix_, width_);
            // A decoder adds one more entry as it reads this code: the code assigned last here. When
            // that entry takes the last code of the current width, the decoder widens and reads the
            // end code one bit wider; written at the old width it would be cut short whenever the data
            // ends on a byte boundary.
            if (lastCode_ + 1 == limit_ && width_ < 12) {
                ++endWidth;
            }
        }
        Put(endCode_, endWidth);
        while (count_ > 0) {
            raw_[fill_++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            count_ = count_ > 8 ? count_ - 8 : 0;
        }
        WriteSubBlocks(fill_, true);
    }

private:
    // Codes collect as raw bytes for many sub-blocks, then go to the stream framed, in one write.
    static constexpr std::size_t kBlocksPerWrite = 64;
    static constexpr std::size_t kRawBytes = kBlocksPerWrite * kSubBlockBytes;
    static constexpr std::size_t kFramedBytes = kBlocksPerWrite * (kSubBlockBytes + 1);

    void Put(std::uint32_t code, std::uint32_t width) {
        emitted_ += width;
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += width;
        if (count_ >= 32) {
            Store32(raw_.data() + fill_, bits_);
            fill_ += 4;
            bits_ >>= 32;
            count_ -= 32;
            if (fill_ >= kRawBytes) {
                WriteFullBlocks();
            }
        }
    }

    void WriteFullBlocks() {
        WriteSubBlocks(kRawBytes, false);
        std::memmove(raw_.data(), raw_.data() + kRawBytes, fill_ - kRawBytes);
        fill_ -= kRawBytes;
    }

    // Frames the first `bytes` raw bytes as sub-blocks of 255 (the last may be shorter); with
    // `last`, adds the block terminator.
    void WriteSubBlocks(std::size_t bytes, bool last) {
        std::size_t out = 0;
        for (std::size_t at = 0; at < bytes; at += kSubBlockBytes) {
            const std::size_t n = std::min(kSubBlockBytes, bytes - at);
            framed_[out++] = static_cast<std::uint8_t>(n);
            std::memcpy(framed_.data() + out, raw_.data() + at, n);
            out += n;
        }
        if (last) {
            framed_[out++] = 0;
        }
        stream_.WriteBuffer(framed_.data(), static_cast<std::int64_t>(out));
    }

    // Empties the slots of the codes assigned since the last reset, not all of them.
    void ResetTable() {
        for (std::uint32_t c = endCode_ + 1; c <= lastCode_; ++c) {
            slots_[slotOfCode_[c]] = 0;
        }
        lastCode_ = endCode_;
        width_ = minCodeSize_ + 1;
        limit_ = 1u << width_;
    }

    // Once the table is full: whether codes go on from the full table, with a clear code only
    // when they code worse than the strings before it did.
    bool OverdueClear(std::uint32_t pixel, std::uint64_t emitted) {
        if (pixel - windowPixel_ < kWindowPixels) return false;
        // Bits a pixel in this window against the table's own run before it filled.
        const bool worse = double(emitted - windowBits_) * double(frozenPixel_ - segmentPixel_) >
                           double(frozenBits_ - segmentBits_) * double(pixel - windowPixel_);
        windowPixel_ = pixel;
        windowBits_ = emitted;
        return worse;
    }

    static constexpr std::uint32_t kWindowPixels = 2048;

    TStream& stream_;
    const bool deferClear_;
    bool frozen_ = false;
    std::uint64_t emitted_ = 0;       // bits put so far
    std::uint32_t pixelsBefore_ = 0;  // pixels of the rows coded so far
    // Where the table was last reset and where it filled (pixel, bits put), and the window.
    std::uint32_t segmentPixel_ = 0, frozenPixel_ = 0, windowPixel_ = 0;
    std::uint64_t segmentBits_ = 0, frozenBits_ = 0, windowBits_ = 0;
    const unsigned minCodeSize_;
    const std::uint32_t clearCode_;
    const std::uint32_t endCode_;
    std::unique_ptr<std::uint32_t[]> slots_;
    std::unique_ptr<std::uint16_t[]> slotOfCode_;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> framed_;

    // Bit packing: codes least significant bit first.
    std::uint64_t bits_ = 0;
    std::uint32_t count_ = 0;
    std::size_t fill_ = 0;

    std::uint32_t lastCode_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t limit_ = 0;
    std::uint32_t prefix_ = 0;
    std::uint32_t length_ = 0;  // pixels in the open string; 0 when none is open
    std::uint32_t hash_ = 0;
};

template <unsigned Bits>
void LzwCoder::CodeRow(const std::uint8_t* row, std::uint32_t width) {
    // The state lives in locals for the row: member stores would alias the slot stores.
    std::uint32_t* const slots = slots_.get();
    std::uint8_t* const raw = raw_.data();
    std::uint32_t prefix = prefix_;
    std::uint32_t length = length_;
    std::uint32_t hash = hash_;
    std::uint32_t lastCode = lastCode_;
    std::uint32_t codeWidth = width_;
    std::uint32_t limit = limit_;
    std::uint64_t bits = bits_;
    std::uint32_t count = count_;
    std::size_t fill = fill_;
    std::uint64_t emitted = emitted_;

    auto put = [&](std::uint32_t code) {
        emitted += codeWidth;
        bits |= static_cast<std::uint64_t>(code) << count;
        count += codeWidth;
        if (count >= 32) {
            Store32(raw + fill, bits);
            fill += 4;
            bits >>= 32;
            count -= 32;
            if (fill >= kRawBytes) {
                fill_ = fill;
                WriteFullBlocks();
                fill = fill_;
            }
        }
    };

    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t v = PixelAt<Bits>(row, x);
        if (length == 0) {  // the first pixel after a reset opens a string
            prefix = v;
            hash = StartHash(v);
            length = 1;
            continue;
        }
        ++length;
        hash = GrowHash(hash, v);
        const std::uint32_t key = (prefix << 8) | v;
        std::uint32_t slot = HomeSlot(hash);
        std::uint32_t entry;
        while ((entry = slots[slot]) != 0) {
            if ((entry >> 12) == key) {
                break;
            }
            slot = (slot + 1) & kSlotMask;
        }
        if (entry != 0) {
            prefix = entry & 0xFFF;
            continue;
        }

        put(prefix);
        prefix = v;
        hash = StartHash(v);
        length = 1;
        if (frozen_) {
            // The full table goes on serving until its codes get worse than they were.
            if (!OverdueClear(pixelsBefore_ + x, emitted)) continue;
        } else {
            const std::uint32_t code = ++lastCode;
            slots[slot] = (key << 12) | code;
            slotOfCode_[code] = static_cast<std::uint16_t>(slot);
            if (code >= limit) {
                limit <<= 1;
                ++codeWidth;
                continue;
            }
            if (code < kLastCode) continue;
            if (deferClear_) {
                frozen_ = true;
                frozenPixel_ = windowPixel_ = pixelsBefore_ + x;
                frozenBits_ = windowBits_ = emitted;
                continue;
            }
        }
        put(prefix);
        put(clearCode_);
        length = 0;
        lastCode_ = lastCode;
        ResetTable();
        lastCode = lastCode_;
        codeWidth = width_;
        limit = limit_;
        frozen_ = false;
        segmentPixel_ = pixelsBefore_ + x + 1;
        segmentBits_ = emitted;
    }

    pixelsBefore_ += width;
    emitted_ = emitted;
    prefix_ = prefix;
    length_ = length;
    hash_ = hash;
    lastCode_ = lastCode;
    width_ = codeWidth;
    limit_ = limit;
    bits_ = bits;
    count_ = count;
    fill_ = fill;
}

}  // namespace

void LzwEncode(TStream& stream, const BITMAPINFOHEADER& header,
               std::span<const std::uint8_t> pixels, const ProgressCallback& progress) {
    const unsigned bits = header.biBitCount == 8 ? 8 : header.biBitCount == 4 ? 4 : 1;
    const std::size_t stride = dib::RowStride(header.biWidth, header.biBitCount);
    const std::size_t height = dib::RowCount(header.biHeight);
    const auto width = static_cast<std::uint32_t>(header.biWidth < 0 ? 0 : header.biWidth);
    if (stride < dib::RowStride(header.biWidth, bits) ||
        (height > 0 && pixels.size() / height < stride)) {
        throw std::invalid_argument("LzwEncode: pixel buffer smaller than the rows of the header");
    }

    const unsigned minCodeSize = bits == 1 ? 2 : bits;
    LzwCoder coder(minCodeSize, stream);

    const auto sizeByte = static_cast<std::uint8_t>(minCodeSize);
    stream.WriteBuffer(&sizeByte, 1);
    coder.PutClear();
    if (progress) {
        progress(ProgressStage::Starting, 0, std::string());
    }

    RunReportingEnding(progress, [&] {
        for (std::size_t row = 0; row < height; ++row) {
            const std::uint8_t* line = pixels.data() + (height - 1 - row) * stride;
            switch (bits) {
            case 8:
                coder.CodeRow<8>(line, width);
                break;
            case 4:
                coder.CodeRow<4>(line, width);
                break;
            default:
                coder.CodeRow<1>(line, width);
                break;
            }
            if (progress) {
                const double done =
                    static_cast<double>(row + 1) / static_cast<double>(height) * 100.0;
                progress(ProgressStage::Running, static_cast<std::uint8_t>(done), std::string());
            }
        }
        coder.Finish();
    });
}

void LzwEncodeIndexes(TStream& stream, std::span<const std::uint8_t> indexes, std::uint32_t width,
                      std::uint32_t height, unsigned minCodeSize, LzwTablePolicy policy) {
    if (minCodeSize < 2 || minCodeSize > 8 ||
        indexes.size() / std::max<std::size_t>(width, 1) < height)
        throw std::invalid_argument("LzwEncodeIndexes: bad code size or pixel buffer too small");
    LzwCoder coder(minCodeSize, stream, policy == LzwTablePolicy::KeepWhileItServes);
    const auto sizeByte = static_cast<std::uint8_t>(minCodeSize);
    stream.WriteBuffer(&sizeByte, 1);
    coder.PutClear();
    for (std::uint32_t row = 0; row < height; ++row)
        coder.CodeRow<8>(indexes.data() + std::size_t{row} * width, width);
    coder.Finish();
}

}  // namespace fw
