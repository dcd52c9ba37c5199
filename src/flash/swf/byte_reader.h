#pragma once
// Bounded reader of little-endian values and MSB-first bit fields over one tag body.
// Every read is checked against the end; running past it throws TruncatedData, which ends the
// parsing of that tag only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "swf/error.h"
#include "swf/types.h"

namespace fw::swf {

class TruncatedData : public SwfError {
public:
    TruncatedData() : SwfError("data ends inside a record") {}
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    void seek(std::size_t pos);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
    double fixed8() { return s16() / 256.0; }
    double fixed16() { return s32() / 65536.0; }
    float f32();
    double f64();            // plain little-endian double
    double f64SwappedHalves(); // ActionPush double: high 32-bit half first
    std::uint32_t encodedU32();
    std::string string();    // up to a NUL (consumed) or the end of the data
    std::span<const std::uint8_t> bytes(std::size_t count);
    std::span<const std::uint8_t> rest();
    void skip(std::size_t count) { (void)bytes(count); }

    // Bit fields; any byte-aligned read first drops the rest of a partly read byte.
    std::uint32_t ub(unsigned bits);
    std::int32_t sb(unsigned bits);
    double fb(unsigned bits) { return sb(bits) / 65536.0; }
    bool flag() { return ub(1) != 0; }
    void align() { bitCount_ = 0; }

    Rect rect();
    Matrix matrix();
    ColorTransform colorTransform(bool withAlpha);
    Rgba rgb();
    Rgba rgba();
    Rgba argb();

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::uint8_t bitBuffer_ = 0;
    unsigned bitCount_ = 0; // unread bits left in bitBuffer_
};

} // namespace fw::swf
