#pragma once
// A recording's indexed frames kept compactly: each frame's indexes are deflated as it is added
// (a movie's frames shrink to a few percent), so a long recording holds little more than its
// file will. The last frame added stays whole, as the next one is made from it; the others are
// inflated one at a time when read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "gif/indexed_frame.h"

namespace fw {

class PackedFrames final : public IndexedFrameSequence {
public:
    // A frame packed apart from the sequence (on a worker, while the recording goes on).
    struct Packed {
        IndexedFrame outline;  // everything but the indexes
        std::vector<uint8_t> deflated;
    };
    // The frame's indexes deflated, with a copy of the rest. Raises std::bad_alloc.
    static Packed Pack(const IndexedFrame& frame);

    // Takes the frame; the one added before it is packed. Raises std::bad_alloc when memory runs
    // out, leaving the frames added before as they were.
    void Append(IndexedFrame frame);
    // Takes a frame packed by Pack; the one added before it is packed too.
    void Append(Packed frame);

    // The last frame added, whole. Only while Count() > 0 and that frame was added whole.
    const IndexedFrame& Last() const { return *last_; }
    IndexedFrame& Last() { return *last_; }

    size_t Count() const override { return packed_.size() + (last_ ? 1 : 0); }
    bool LastIsWhole() const { return last_.has_value(); }
    // Raises EInvalidGraphicOperation when a packed frame does not inflate to its size.
    const IndexedFrame& At(size_t i) override;

    // Bytes held by the frames' pixels (packed and whole).
    uint64_t HeldBytes() const;

private:
    // Packs the last frame added whole, if any.
    void PackLast();

    std::vector<Packed> packed_;
    std::optional<IndexedFrame> last_;
    IndexedFrame read_;  // the packed frame At inflated last
    std::optional<size_t> readIndex_;
    uint64_t packedBytes_ = 0;
};

}  // namespace fw
