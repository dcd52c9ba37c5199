/*
 * Keeps frames as deflated indexes with an outline copy, and holds the newest frame whole until
 * another is appended. At inflates a packed frame into the single read_ buffer and remembers its
 * index, so reading the same frame again costs nothing. Reading a different packed frame
 * overwrites the reference returned before.
 */
#include "gif/packed_frames.h"

#include <limits>
#include <new>
#include <utility>

#include "gif/gif_messages.h"
#include "gif/raw_deflate.h"
#include "platform/exceptions.h"

namespace fw {

PackedFrames::Packed PackedFrames::Pack(const IndexedFrame& frame) {
    Packed packed;
    packed.deflated = DeflateRaw(frame.indexes);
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
    packed.deflated = DeflateRaw(last_->indexes);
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
    // The whole last frame sits at index packed_.size(), one past the packed ones.
    if (last_ && i == packed_.size()) return *last_;
    if (readIndex_ == i) return read_;
    const Packed& packed = packed_.at(i);
    // This is cleared before read_ is overwritten, so a failed inflate leaves no index pointing at
    // the half-filled buffer.
    readIndex_.reset();
    read_ = packed.outline;
    // There is one index per pixel, so a 320×200 frame needs 64000 bytes, and InflateRaw must fill
    // them exactly.
    read_.indexes.resize(static_cast<size_t>(packed.outline.width) *
                         static_cast<size_t>(packed.outline.height));
    if (!InflateRaw(packed.deflated, read_.indexes))
        throw EInvalidGraphicOperation(gif_messages::kEncodeError);
    readIndex_ = i;
    return read_;
}

uint64_t PackedFrames::HeldBytes() const {
    return packedBytes_ + (last_ ? last_->indexes.size() : 0);
}

}  // namespace fw
