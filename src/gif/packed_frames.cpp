#include "gif/packed_frames.h"

#include <zlib.h>

#include <utility>

#include "gif/gif_messages.h"
#include "platform/exceptions.h"

namespace fw {

namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    // The fastest level: frames are packed while the recording runs, and a movie's flat areas
    // and still parts shrink well even so.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 1) != Z_OK)
        throw std::bad_alloc();
    out.resize(size);
    out.shrink_to_fit();
    return out;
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
    uLongf size = static_cast<uLongf>(read_.indexes.size());
    if (uncompress(read_.indexes.data(), &size, packed.deflated.data(),
                   static_cast<uLong>(packed.deflated.size())) != Z_OK ||
        size != read_.indexes.size())
        throw EInvalidGraphicOperation(gif_messages::kEncodeError);
    readIndex_ = i;
    return read_;
}

uint64_t PackedFrames::HeldBytes() const {
    return packedBytes_ + (last_ ? last_->indexes.size() : 0);
}

}  // namespace fw
