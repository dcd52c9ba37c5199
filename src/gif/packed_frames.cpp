#include "gif/packed_frames.h"

#include <zlib.h>

#include <limits>
#include <new>
#include <utility>

#include "gif/gif_messages.h"
#include "platform/exceptions.h"

namespace fw {

namespace {

// Raw deflate streams, without zlib's header and checksum: the bytes never leave the process.
constexpr int kRawWindowBits = -15;

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    // The fastest level: frames are packed while the recording runs, and a movie's flat areas
    // and still parts shrink well even so.
    // One call takes at most 4 GiB: a frame that large is more than a recording can hold anyway.
    if (bytes.size() > std::numeric_limits<uInt>::max()) throw std::bad_alloc();
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::vector<uint8_t> out;
    int result = Z_MEM_ERROR;
    try {
        out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
        stream.next_in = const_cast<Bytef*>(bytes.data());
        stream.avail_in = static_cast<uInt>(bytes.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = deflate(&stream, Z_FINISH);
    } catch (...) {
        deflateEnd(&stream);
        throw;
    }
    const uLong size = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::bad_alloc();
    out.resize(size);
    out.shrink_to_fit();
    return out;
}

// Whether the packed bytes inflate to exactly `out`.
bool Inflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
    if (packed.size() > std::numeric_limits<uInt>::max() ||
        out.size() > std::numeric_limits<uInt>::max())
        return false;
    z_stream stream{};
    if (inflateInit2(&stream, kRawWindowBits) != Z_OK) throw std::bad_alloc();
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const uLong size = stream.total_out;
    inflateEnd(&stream);
    return result == Z_STREAM_END && size == out.size();
}

}  // namespace

PackedFrames::Packed PackedFrames::Pack(const IndexedFrame& frame) {
    Packed packed;
    packed.deflated = Deflate(frame.indexes);
    packed.outline.width = frame.width;
    packed.outline.height = frame.height;
    packed.outline.colors = frame.colors;
    packed.outline.transparent = frame.transparent;
    packed.outline.delayMs = frame.delayMs;
    packed.outline.error = frame.error;
    return packed;
}

void PackedFrames::PackLast() {
    if (!last_) return;
    Packed packed;
    packed.deflated = Deflate(last_->indexes);
    packed_.reserve(packed_.size() + 1);  // nothing below throws: the frame cannot be lost
    packed.outline = std::move(*last_);
    packed.outline.indexes = std::vector<uint8_t>();  // `= {}` would keep the capacity
    packedBytes_ += packed.deflated.size();
    packed_.push_back(std::move(packed));
    last_.reset();
}

void PackedFrames::Append(IndexedFrame frame) {
    PackLast();
    last_ = std::move(frame);
}

void PackedFrames::Append(Packed frame) {
    PackLast();
    packedBytes_ += frame.deflated.size();
    packed_.push_back(std::move(frame));
}

const IndexedFrame& PackedFrames::At(size_t i) {
    if (last_ && i == packed_.size()) return *last_;
    if (readIndex_ == i) return read_;
    const Packed& packed = packed_.at(i);
    readIndex_.reset();
    read_ = packed.outline;
    read_.indexes.resize(static_cast<size_t>(packed.outline.width) *
                         static_cast<size_t>(packed.outline.height));
    if (!Inflate(packed.deflated, read_.indexes))
        throw EInvalidGraphicOperation(gif_messages::kEncodeError);
    readIndex_ = i;
    return read_;
}

uint64_t PackedFrames::HeldBytes() const {
    return packedBytes_ + (last_ ? last_->indexes.size() : 0);
}

}  // namespace fw
