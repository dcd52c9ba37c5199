#pragma once
// Writes a RIFF AVI file chunk by chunk: the headers first, then each stream's chunks in the
// order given, then the indexes, and finally patches the counts into the headers.
//
// A file stays a plain AVI 1.0 file ('idx1' index) while it fits into one RIFF part of at most
// RiffSizeLimit bytes. Past that it goes on in OpenDML form: further 'AVIX' parts, a standard
// index ('ix##') at the end of every part's 'movi', super indexes ('indx') in the stream headers
// and the 'odml' header with the total frame count. The space for those is reserved as 'JUNK'
// when the headers are written, so a small file carries no OpenDML structures.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace fw {

inline constexpr std::uint64_t DefaultRiffSizeLimit = 1ull << 30;

struct AviStreamFormat {
    std::array<char, 4> Type{};  // "vids" or "auds"
    std::uint32_t Scale = 0;     // Rate / Scale units per second
    std::uint32_t Rate = 0;
    std::uint32_t SampleSize = 0;  // 0: one unit per chunk (video); else bytes per unit
    std::int16_t FrameRight = 0;   // rcFrame right and bottom (video)
    std::int16_t FrameBottom = 0;
    std::vector<std::uint8_t> Format;  // the 'strf' payload
};

struct AviFileLayout {
    std::uint32_t MicroSecPerFrame = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::vector<AviStreamFormat> Streams;  // stream 0 is the video
    std::uint64_t RiffSizeLimit = DefaultRiffSizeLimit;
    std::uint32_t SuperIndexCapacity = 256;  // RIFF parts the reserved super index can name
};

// Where a chunk's payload lies in the file.
struct AviChunkRef {
    std::uint64_t DataOffset;
    std::uint32_t Size;
};

class AviFileWriter {
public:
    // Writes the headers at the start of fd, which must be empty and positioned at 0.
    AviFileWriter(int fd, AviFileLayout layout);

    // Appends one key-frame chunk of stream. Throws std::system_error when the file cannot be
    // written, std::length_error when the file would outgrow the reserved super index.
    void WriteChunk(std::size_t stream, std::span<const std::uint8_t> data);
    // Writes the indexes and the final header values. No chunk may follow.
    void Finish();

    const std::vector<AviChunkRef>& ChunksOf(std::size_t stream) const {
        return streams_[stream].Chunks;
    }
    int RiffParts() const { return static_cast<int>(partStart_.size()); }
    std::uint64_t BytesWritten() const { return pos_; }

private:
    struct IndexEntry {
        std::uint32_t Offset;  // from the part's 'movi' FOURCC to the chunk header
        std::uint32_t Size;
    };
    struct SuperEntry {
        std::uint64_t Offset;
        std::uint32_t Size;
        std::uint32_t Duration;
    };
    struct StreamState {
        std::array<char, 4> ChunkId{};
        std::uint64_t HeaderPos = 0;  // 'strh' payload
        std::uint64_t IndexPos = 0;   // reserved super index chunk header
        std::vector<AviChunkRef> Chunks;
        std::vector<IndexEntry> PartEntries;
        std::vector<SuperEntry> Super;
        std::uint64_t Bytes = 0;
        std::uint32_t LargestChunk = 0;
    };

    void WriteHeaders();
    void StartPart();
    void ClosePart(bool last);
    void WriteStandardIndexes();
    void WriteLegacyIndex();
    void PatchHeaders();
    std::uint64_t IndexBytesIfClosedWith(std::size_t extraEntries) const;
    void Put(std::span<const std::uint8_t> bytes);

    int fd_;
    AviFileLayout layout_;
    std::vector<StreamState> streams_;
    std::uint64_t pos_ = 0;
    std::uint64_t mainHeaderPos_ = 0;
    std::uint64_t odmlPos_ = 0;
    std::vector<std::uint64_t> partStart_;  // 'RIFF' header of each part
    std::uint64_t moviPos_ = 0;             // 'LIST' header of the current part's 'movi'
    std::uint32_t firstPartFrames_ = 0;
    struct LegacyEntry {
        std::uint8_t Stream;
        std::uint32_t Offset;
        std::uint32_t Size;
    };
    std::vector<LegacyEntry> legacy_;  // 'idx1' of the first part
    std::uint32_t largestChunk_ = 0;
    bool finished_ = false;
};

}  // namespace fw
