#pragma once
// Bounded reader of little-endian values and MSB-first bit fields over one tag body.
// Every read is checked against the end; running past it throws TruncatedData, which ends the
// parsing of that tag only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "flash/swf/error.h"
#include "flash/swf/types.h"

namespace fw::swf {

class TruncatedData : public SwfError {
public:
    TruncatedData() : SwfError("data ends inside a record") {}
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Position() const { return pos_; }
    std::size_t Size() const { return data_.size(); }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    void Seek(std::size_t pos);

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
    double Fixed8() { return S16() / 256.0; }
    double Fixed16() { return S32() / 65536.0; }
    float F32();
    double F64();               // plain little-endian double
    double F64SwappedHalves();  // ActionPush double: high 32-bit half first
    std::uint32_t EncodedU32();
    std::string String();  // up to a NUL (consumed) or the end of the data
    std::span<const std::uint8_t> Bytes(std::size_t count);
    std::span<const std::uint8_t> Rest();
    void Skip(std::size_t count) { (void)Bytes(count); }

    // Bit fields; any byte-aligned read first drops the rest of a partly read byte.
    std::uint32_t Ub(unsigned bits);
    std::int32_t Sb(unsigned bits);
    double Fb(unsigned bits) { return Sb(bits) / 65536.0; }
    bool Flag() { return Ub(1) != 0; }
    void Align() { bitCount_ = 0; }

    Rect ReadRect();
    Matrix ReadMatrix();
    ColorTransform ReadColorTransform(bool withAlpha);
    Rgba ReadRgb();
    Rgba ReadRgba();
    Rgba ReadArgb();

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::uint8_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;  // unread bits left in bitBuffer_
};

}  // namespace fw::swf
