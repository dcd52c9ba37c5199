#include "swf/byte_reader.h"

#include <bit>
#include <cstring>

namespace fw::swf {

void ByteReader::seek(std::size_t pos) {
    if (pos > data_.size()) throw TruncatedData();
    pos_ = pos;
    bitCount_ = 0;
}

std::uint8_t ByteReader::u8() {
    align();
    if (pos_ >= data_.size()) throw TruncatedData();
    return data_[pos_++];
}

std::uint16_t ByteReader::u16() {
    auto b = bytes(2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ByteReader::u32() {
    auto b = bytes(4);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

float ByteReader::f32() {
    return std::bit_cast<float>(u32());
}

double ByteReader::f64() {
    const std::uint64_t lo = u32();
    const std::uint64_t hi = u32();
    return std::bit_cast<double>((hi << 32) | lo);
}

double ByteReader::f64SwappedHalves() {
    const std::uint64_t hi = u32();
    const std::uint64_t lo = u32();
    return std::bit_cast<double>((hi << 32) | lo);
}

std::uint32_t ByteReader::encodedU32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t b = u8();
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    return value;
}

std::string ByteReader::string() {
    align();
    const std::size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != 0) ++pos_;
    std::string s(reinterpret_cast<const char*>(data_.data()) + start, pos_ - start);
    if (pos_ < data_.size()) ++pos_; // the terminator
    return s;
}

std::span<const std::uint8_t> ByteReader::bytes(std::size_t count) {
    align();
    if (count > data_.size() - pos_) throw TruncatedData();
    auto s = data_.subspan(pos_, count);
    pos_ += count;
    return s;
}

std::span<const std::uint8_t> ByteReader::rest() {
    align();
    auto s = data_.subspan(pos_);
    pos_ = data_.size();
    return s;
}

std::uint32_t ByteReader::ub(unsigned bits) {
    if (bits > 32) throw TruncatedData();
    std::uint64_t value = 0;
    while (bits > 0) {
        if (bitCount_ == 0) {
            if (pos_ >= data_.size()) throw TruncatedData();
            bitBuffer_ = data_[pos_++];
            bitCount_ = 8;
        }
        const unsigned take = bits < bitCount_ ? bits : bitCount_;
        const unsigned shift = bitCount_ - take;
        const std::uint32_t chunk = (bitBuffer_ >> shift) & ((1u << take) - 1u);
        value = (value << take) | chunk;
        bitCount_ -= take;
        bits -= take;
    }
    return static_cast<std::uint32_t>(value);
}

std::int32_t ByteReader::sb(unsigned bits) {
    if (bits == 0) return 0;
    const std::uint32_t raw = ub(bits);
    if (bits >= 32) return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1u << (bits - 1);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign));
}

Rect ByteReader::rect() {
    align();
    const unsigned n = ub(5);
    Rect r;
    r.xMin = sb(n);
    r.xMax = sb(n);
    r.yMin = sb(n);
    r.yMax = sb(n);
    align();
    return r;
}

Matrix ByteReader::matrix() {
    align();
    Matrix m;
    if (flag()) {
        const unsigned n = ub(5);
        m.scaleX = fb(n);
        m.scaleY = fb(n);
    }
    if (flag()) {
        const unsigned n = ub(5);
        m.rotateSkew0 = fb(n);
        m.rotateSkew1 = fb(n);
    }
    const unsigned n = ub(5);
    m.translateX = sb(n);
    m.translateY = sb(n);
    align();
    return m;
}

ColorTransform ByteReader::colorTransform(bool withAlpha) {
    align();
    ColorTransform c;
    const bool hasAdd = flag();
    const bool hasMult = flag();
    const unsigned n = ub(4);
    if (hasMult) {
        c.redMult = sb(n);
        c.greenMult = sb(n);
        c.blueMult = sb(n);
        if (withAlpha) c.alphaMult = sb(n);
    }
    if (hasAdd) {
        c.redAdd = sb(n);
        c.greenAdd = sb(n);
        c.blueAdd = sb(n);
        if (withAlpha) c.alphaAdd = sb(n);
    }
    align();
    return c;
}

Rgba ByteReader::rgb() {
    auto b = bytes(3);
    return {b[0], b[1], b[2], 255};
}

Rgba ByteReader::rgba() {
    auto b = bytes(4);
    return {b[0], b[1], b[2], b[3]};
}

Rgba ByteReader::argb() {
    auto b = bytes(4);
    return {b[1], b[2], b[3], b[0]};
}

} // namespace fw::swf
