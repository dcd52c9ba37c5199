/*
 * Reads SWF values from one span. Byte-aligned reads (little-endian integers, floats, strings and
 * raw slices) advance pos_, while Ub and Sb take MSB-first bits through a one-byte buffer whose
 * unread count is bitCount_. Every byte-aligned read calls Align first, which drops leftover bits,
 * so a byte read after a bit field starts at the next whole byte. The rect, matrix and color
 * transform readers combine both: align, read a field width, read that many bits per field, then
 * align again. Reads needing more bytes than remain throw TruncatedData.
 */
#include "flash/swf/byte_reader.h"

#include <bit>
#include <cstring>

namespace fw::swf {

// Accepts a position equal to the size, which leaves the reader at its end; anything beyond that
// throws.
void ByteReader::Seek(std::size_t pos) {
    if (pos > data_.size()) throw TruncatedData();
    pos_ = pos;
    // Resetting bitCount_ makes the next bit read load the byte at pos instead of reusing bits
    // buffered from the old position.
    bitCount_ = 0;
}

std::uint8_t ByteReader::U8() {
    Align();
    if (pos_ >= data_.size()) throw TruncatedData();
    return data_[pos_++];
}

std::uint16_t ByteReader::U16() {
    auto b = Bytes(2);
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ByteReader::U32() {
    auto b = Bytes(4);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
}

float ByteReader::F32() {
    return std::bit_cast<float>(U32());
}

double ByteReader::F64() {
    const std::uint64_t lo = U32();
    const std::uint64_t hi = U32();
    // The low word comes first here; F64SwappedHalves reads the same two words in the opposite
    // order.
    return std::bit_cast<double>((hi << 32) | lo);
}

double ByteReader::F64SwappedHalves() {
    const std::uint64_t hi = U32();
    const std::uint64_t lo = U32();
    return std::bit_cast<double>((hi << 32) | lo);
}

// Seven bits per byte, lowest group first, while the high bit is set: 0xAC 0x02 gives 0x2C | (2 <<
// 7) = 300. At most five bytes are read, and bits of the fifth byte above bit 31 are shifted out.
std::uint32_t ByteReader::EncodedU32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t b = U8();
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    return value;
}

std::string ByteReader::String() {
    Align();
    const std::size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != 0) ++pos_;
    std::string s(reinterpret_cast<const char*>(data_.data()) + start, pos_ - start);
    // A string that reaches the end without a NUL is returned whole, and no byte past the end is
    // read.
    if (pos_ < data_.size()) ++pos_;  // the terminator
    return s;
}

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
    Align();
    // Comparing count with the remaining bytes, rather than pos_ + count with the size, means a
    // huge count cannot wrap around.
    if (count > data_.size() - pos_) throw TruncatedData();
    auto s = data_.subspan(pos_, count);
    pos_ += count;
    return s;
}

std::span<const std::uint8_t> ByteReader::Rest() {
    Align();
    auto s = data_.subspan(pos_);
    pos_ = data_.size();
    return s;
}

std::uint32_t ByteReader::Ub(unsigned bits) {
    // The 64-bit accumulator lets a full 32-bit field shift in without overflow.
    if (bits > 32) throw TruncatedData();
    std::uint64_t value = 0;
    while (bits > 0) {
        if (bitCount_ == 0) {
            if (pos_ >= data_.size()) throw TruncatedData();
            bitBuffer_ = data_[pos_++];
            bitCount_ = 8;
        }
        const unsigned take = bits < bitCount_ ? bits : bitCount_;
        // Bits come from the top of the buffered byte: with 8 bits buffered and 3 wanted, shift is
        // 5 and the chunk is the byte's three highest bits.
        const unsigned shift = bitCount_ - take;
        const std::uint32_t chunk = (bitBuffer_ >> shift) & ((1u << take) - 1u);
        value = (value << take) | chunk;
        bitCount_ -= take;
        bits -= take;
    }
    return static_cast<std::uint32_t>(value);
}

std::int32_t ByteReader::Sb(unsigned bits) {
    if (bits == 0) return 0;
    const std::uint32_t raw = Ub(bits);
    if (bits >= 32) return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1u << (bits - 1);
    // Sign extension: flipping the sign bit and then subtracting it maps the 3-bit value 0b111 to
    // (7 ^ 4) - 4 = -1.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) -
                                     static_cast<std::int64_t>(sign));
}

Rect ByteReader::ReadRect() {
    Align();
    // All four edges share the width in the first 5 bits, so a rect takes 5 + 4n bits, padded to a
    // byte.
    const unsigned n = Ub(5);
    Rect r;
    r.xMin = Sb(n);
    r.xMax = Sb(n);
    r.yMin = Sb(n);
    r.yMax = Sb(n);
    Align();
    return r;
}

Matrix ByteReader::ReadMatrix() {
    Align();
    Matrix m;
    // The scale and rotate pairs are each read only behind their flag, and absent ones keep
    // Matrix's defaults. Translation is always read, and a width of 0 gives 0.
    if (Flag()) {
        const unsigned n = Ub(5);
        m.scaleX = Fb(n);
        m.scaleY = Fb(n);
    }
    if (Flag()) {
        const unsigned n = Ub(5);
        m.rotateSkew0 = Fb(n);
        m.rotateSkew1 = Fb(n);
    }
    const unsigned n = Ub(5);
    m.translateX = Sb(n);
    m.translateY = Sb(n);
    Align();
    return m;
}

ColorTransform ByteReader::ReadColorTransform(bool withAlpha) {
    Align();
    ColorTransform c;
    const bool hasAdd = Flag();
    const bool hasMult = Flag();
    // The add flag comes first in the stream, but the multipliers are read before the add terms.
    // Alpha terms are read only when withAlpha is set.
    const unsigned n = Ub(4);
    if (hasMult) {
        c.redMult = Sb(n);
        c.greenMult = Sb(n);
        c.blueMult = Sb(n);
        if (withAlpha) c.alphaMult = Sb(n);
    }
    if (hasAdd) {
        c.redAdd = Sb(n);
        c.greenAdd = Sb(n);
        c.blueAdd = Sb(n);
        if (withAlpha) c.alphaAdd = Sb(n);
    }
    Align();
    return c;
}

Rgba ByteReader::ReadRgb() {
    auto b = Bytes(3);
    return {b[0], b[1], b[2], 255};
}

Rgba ByteReader::ReadRgba() {
    auto b = Bytes(4);
    return {b[0], b[1], b[2], b[3]};
}

Rgba ByteReader::ReadArgb() {
    auto b = Bytes(4);
    // ARGB byte order: alpha is the first byte and moves to the last field.
    return {b[1], b[2], b[3], b[0]};
}

}  // namespace fw::swf
