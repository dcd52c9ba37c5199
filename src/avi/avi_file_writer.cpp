/*
 * Writes an AVI file in one forward pass, going back only with positional writes to patch sizes
 * and counts. The constructor writes the headers with zero counts and reserves JUNK space for the
 * super indexes and the odml header. WriteChunk appends chunks, recording each in the current
 * part's entries and, in the first part, in idx1's; it opens a new AVIX part when the next chunk
 * plus the indexes would pass RiffSizeLimit. ClosePart writes a part's indexes and sizes, and
 * Finish closes the last part before PatchHeaders rewrites avih, every strh and, for a multi-part
 * file, indx and odml. pos_ tracks the file length, so every append updates it.
 */
#include "avi/avi_file_writer.h"

#include <algorithm>
#include <stdexcept>

#include "avi/file_handle.h"
#include "avi/le_bytes.h"

namespace fw {

namespace {

constexpr std::uint32_t AVIF_HASINDEX = 0x10;
constexpr std::uint32_t AVIF_ISINTERLEAVED = 0x100;
constexpr std::uint32_t AVIIF_KEYFRAME = 0x10;
constexpr std::uint32_t MainHeaderSize = 56;
constexpr std::uint32_t StreamHeaderSize = 56;
constexpr std::uint32_t IndexHeaderSize = 24;  // of both 'indx' and 'ix##'
constexpr std::uint32_t OdmlHeaderSize = 248;
// Offsets inside a part are 32-bit and many readers take sizes as signed.
constexpr std::uint64_t MaxRiffSizeLimit = 1ull << 31;
constexpr std::uint64_t MaxChunkSize = 0xFFFFFFF0u;

// Saturates, so an oversized count shows as the 32-bit maximum rather than wrapping.
std::uint32_t Clamp32(std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu));
}

// A header plus 16 bytes per part (64-bit offset, size, duration, as PatchHeaders writes them): a
// capacity of 256 gives 4120 bytes.
std::uint32_t SuperIndexSize(std::uint32_t capacity) {
    return IndexHeaderSize + 16 * capacity;
}

}  // namespace

AviFileWriter::AviFileWriter(int fd, AviFileLayout layout) : fd_(fd), layout_(std::move(layout)) {
    // Two decimal digits name a stream in its chunk id, hence at most 99 streams: stream 0 of type
    // vids gets 00db, stream 1 of type auds gets 01wb.
    if (layout_.Streams.empty() || layout_.Streams.size() > 99)
        throw std::invalid_argument("AVI stream count");
    layout_.RiffSizeLimit = std::min(layout_.RiffSizeLimit, MaxRiffSizeLimit);
    layout_.SuperIndexCapacity = std::max<std::uint32_t>(layout_.SuperIndexCapacity, 1);
    streams_.resize(layout_.Streams.size());
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        const bool video = layout_.Streams[i].Type == std::array<char, 4>{'v', 'i', 'd', 's'};
        streams_[i].ChunkId = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10),
                               video ? 'd' : 'w', 'b'};
    }
    WriteHeaders();
}

void AviFileWriter::Put(std::span<const std::uint8_t> bytes) {
    WriteAll(fd_, bytes);
    pos_ += bytes.size();
}

void AviFileWriter::WriteHeaders() {
    // Every size here is known up front; the counts are patched by Finish.
    LeBytes strls;
    std::vector<std::uint64_t> headerOffsets, indexOffsets;
    // The first strl follows the RIFF header (12), the hdrl LIST header (12), the avih chunk
    // header (8) and its payload, so the offsets recorded below are file positions.
    const std::uint64_t strlStart = 12 + 12 + 8 + MainHeaderSize;
    for (const AviStreamFormat& s : layout_.Streams) {
        const std::uint32_t formatSize = static_cast<std::uint32_t>(s.Format.size());
        const std::uint32_t strlSize = 4 + (8 + StreamHeaderSize) +
                                       (8 + formatSize + (formatSize & 1)) +
                                       (8 + SuperIndexSize(layout_.SuperIndexCapacity));
        strls.Id("LIST").U32(strlSize).Id("strl");
        strls.Id("strh").U32(StreamHeaderSize);
        headerOffsets.push_back(strlStart + strls.Size());
        strls.Zeros(StreamHeaderSize);
        strls.Id("strf").U32(formatSize).Bytes(s.Format).Zeros(formatSize & 1);
        indexOffsets.push_back(strlStart + strls.Size());
        // The reserved space is a JUNK chunk exactly as large as the 'indx' chunk that
        // PatchHeaders may write over it at IndexPos.
        strls.Id("JUNK")
            .U32(SuperIndexSize(layout_.SuperIndexCapacity))
            .Zeros(SuperIndexSize(layout_.SuperIndexCapacity));
    }
    const std::uint32_t odmlSize = 4 + 8 + OdmlHeaderSize;
    const std::uint64_t hdrlSize = 4 + (8 + MainHeaderSize) + strls.Size() + (8 + odmlSize);

    LeBytes head;
    head.Id("RIFF").U32(0).Id("AVI ");
    head.Id("LIST").U32(Clamp32(hdrlSize)).Id("hdrl");
    head.Id("avih").U32(MainHeaderSize);
    mainHeaderPos_ = head.Size();
    head.Zeros(MainHeaderSize);
    head.Bytes(strls.Span());
    odmlPos_ = head.Size();
    head.Id("JUNK").U32(odmlSize).Id("odml").Id("dmlh").U32(OdmlHeaderSize).Zeros(OdmlHeaderSize);
    moviPos_ = head.Size();
    head.Id("LIST").U32(0).Id("movi");

    for (std::size_t i = 0; i < streams_.size(); ++i) {
        streams_[i].HeaderPos = headerOffsets[i];
        streams_[i].IndexPos = indexOffsets[i];
    }
    partStart_.push_back(0);
    Put(head.Span());
    // Fills avih and every strh with the counts so far (no chunks); Finish writes them again with
    // the final counts.
    PatchHeaders();
}

// Counts the index bytes a part close would write with extraEntries more chunks: an ix## header
// per stream, 8 bytes per entry, and in the first part the idx1 header plus 16 bytes per entry.
// Two streams, 10 entries, 1 extra, first part: 64 + 88 + 8 + 176 = 336.
std::uint64_t AviFileWriter::IndexBytesIfClosedWith(std::size_t extraEntries) const {
    std::uint64_t entries = extraEntries;
    for (const StreamState& s : streams_) entries += s.PartEntries.size();
    std::uint64_t bytes = streams_.size() * (8 + IndexHeaderSize) + 8 * entries;
    if (partStart_.size() == 1) bytes += 8 + 16 * (legacy_.size() + extraEntries);
    return bytes;
}

void AviFileWriter::WriteChunk(std::size_t stream, std::span<const std::uint8_t> data) {
    if (finished_) throw std::logic_error("AVI file already finished");
    if (data.size() > MaxChunkSize) throw std::length_error("AVI chunk too large");
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::uint64_t total = 8 + size + (size & 1);

    bool partHasChunks = false;
    for (const StreamState& s : streams_) partHasChunks = partHasChunks || !s.PartEntries.empty();
    // A part is split only once it holds a chunk, so a single chunk larger than the limit still
    // goes in rather than leaving an empty part.
    if (partHasChunks &&
        (pos_ - partStart_.back()) + total + IndexBytesIfClosedWith(1) > layout_.RiffSizeLimit) {
        // Each part needs a slot in the reserved super index, so a file may have at most
        // SuperIndexCapacity parts.
        if (partStart_.size() >= layout_.SuperIndexCapacity)
            throw std::length_error("AVI file has too many parts");
        ClosePart(false);
        StartPart();
    }

    StreamState& s = streams_[stream];
    const std::uint64_t moviId = moviPos_ + 8;
    // Offsets count from the 'movi' FOURCC, 8 bytes past the LIST header at moviPos_; idx1 and
    // ix## both use this base.
    const auto relative = static_cast<std::uint32_t>(pos_ - moviId);
    LeBytes header;
    header.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.ChunkId.data()), 4)).U32(size);
    static constexpr std::uint8_t pad[1] = {0};
    // Header, payload and the pad byte of an odd size go out in one vectored write, keeping the
    // even lengths RIFF chunks need.
    const std::span<const std::uint8_t> parts[] = {header.Span(), data, std::span(pad, size & 1)};
    WriteAllV(fd_, parts);

    s.Chunks.push_back({pos_ + 8, size});
    s.PartEntries.push_back({relative, size});
    s.Bytes += size;
    s.LargestChunk = std::max(s.LargestChunk, size);
    largestChunk_ = std::max(largestChunk_, size);
    if (partStart_.size() == 1)
        legacy_.push_back({static_cast<std::uint8_t>(stream), relative, size});
    pos_ += total;
}

void AviFileWriter::StartPart() {
    partStart_.push_back(pos_);
    LeBytes head;
    head.Id("RIFF").U32(0).Id("AVIX");
    moviPos_ = pos_ + head.Size();
    head.Id("LIST").U32(0).Id("movi");
    Put(head.Span());
}

void AviFileWriter::WriteStandardIndexes() {
    const std::uint64_t base = moviPos_ + 8;
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        StreamState& s = streams_[i];
        if (s.PartEntries.empty()) continue;
        const auto count = static_cast<std::uint32_t>(s.PartEntries.size());
        LeBytes ix;
        const char id[5] = {'i', 'x', s.ChunkId[0], s.ChunkId[1], 0};
        ix.Id(id).U32(IndexHeaderSize + 8 * count);
        ix.U16(2).U8(0).U8(1).U32(count);
        ix.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.ChunkId.data()), 4));
        // The base is the 'movi' FOURCC and each entry adds 8 to the header offset, so entries
        // point at payloads.
        ix.U64(base).U32(0);
        std::uint64_t bytes = 0;
        for (const IndexEntry& e : s.PartEntries) {
            ix.U32(e.Offset + 8).U32(e.Size);  // bit 31 clear: every chunk is a key frame
            bytes += e.Size;
        }
        const std::uint32_t sampleSize = layout_.Streams[i].SampleSize;
        // Duration is in the stream's units: chunks for video, bytes / SampleSize for audio, so
        // 88200 bytes of 4-byte blocks give 22050. The offset is pos_ before the Put, where this
        // ix## begins.
        s.Super.push_back({pos_, static_cast<std::uint32_t>(ix.Size()),
                           Clamp32(sampleSize == 0 ? count : bytes / sampleSize)});
        Put(ix.Span());
        s.PartEntries.clear();
    }
}

void AviFileWriter::WriteLegacyIndex() {
    LeBytes idx;
    idx.Id("idx1").U32(static_cast<std::uint32_t>(16 * legacy_.size()));
    for (const LegacyEntry& e : legacy_) {
        idx.Bytes(
            std::span(reinterpret_cast<const std::uint8_t*>(streams_[e.Stream].ChunkId.data()), 4));
        idx.U32(AVIIF_KEYFRAME).U32(e.Offset).U32(e.Size);
    }
    Put(idx.Span());
    legacy_.clear();
    legacy_.shrink_to_fit();
}

void AviFileWriter::ClosePart(bool last) {
    const bool firstPart = partStart_.size() == 1;
    // A one-part file closed for good keeps only idx1 and stays plain AVI 1.0; every other close
    // writes ix## chunks.
    if (!last || !firstPart) WriteStandardIndexes();
    for (StreamState& s : streams_) s.PartEntries.clear();
    LeBytes size;
    // Measured after the ix## chunks, so they lie inside movi, while idx1, written next, lies
    // outside it.
    size.U32(static_cast<std::uint32_t>(pos_ - (moviPos_ + 8)));
    PWriteAll(fd_, size.Span(), moviPos_ + 4);
    if (firstPart) {
        WriteLegacyIndex();
        // Video chunks of part one, for avih's frame count of a multi-part file; odml holds the
        // full count.
        firstPartFrames_ = static_cast<std::uint32_t>(streams_[0].Chunks.size());
    }
    LeBytes riffSize;
    riffSize.U32(static_cast<std::uint32_t>(pos_ - partStart_.back() - 8));
    PWriteAll(fd_, riffSize.Span(), partStart_.back() + 4);
}

void AviFileWriter::Finish() {
    if (finished_) return;
    ClosePart(true);
    finished_ = true;
    PatchHeaders();
}

void AviFileWriter::PatchHeaders() {
    const bool multiPart = partStart_.size() > 1;
    std::uint64_t bytesPerSec = 0;
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        const AviStreamFormat& f = layout_.Streams[i];
        if (f.Scale == 0) continue;
        const std::uint64_t unitBytes = f.SampleSize != 0 ? f.SampleSize : streams_[i].LargestChunk;
        // Unit bytes times units per second; a video unit is its largest chunk, so 30000-byte
        // chunks at Rate 25, Scale 1 give 750000. Scale 0 is skipped, which avoids dividing by
        // zero.
        bytesPerSec += unitBytes * f.Rate / f.Scale;
    }
    const std::uint32_t totalFrames = static_cast<std::uint32_t>(streams_[0].Chunks.size());

    LeBytes avih;
    avih.U32(layout_.MicroSecPerFrame).U32(Clamp32(bytesPerSec)).U32(0);
    avih.U32(AVIF_HASINDEX | (streams_.size() > 1 ? AVIF_ISINTERLEAVED : 0));
    avih.U32(multiPart ? firstPartFrames_ : totalFrames).U32(0);
    avih.U32(static_cast<std::uint32_t>(streams_.size())).U32(largestChunk_);
    avih.U32(layout_.Width).U32(layout_.Height).Zeros(16);
    PWriteAll(fd_, avih.Span(), mainHeaderPos_);

    for (std::size_t i = 0; i < streams_.size(); ++i) {
        const AviStreamFormat& f = layout_.Streams[i];
        const StreamState& s = streams_[i];
        LeBytes strh;
        strh.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(f.Type.data()), 4));
        strh.U32(0).U32(0).U16(0).U16(0).U32(
            0);  // handler, flags, priority, language, initial frames
        strh.U32(f.Scale).U32(f.Rate).U32(0);
        strh.U32(Clamp32(f.SampleSize == 0 ? s.Chunks.size() : s.Bytes / f.SampleSize));
        strh.U32(s.LargestChunk).U32(0).U32(f.SampleSize);
        strh.U16(0)
            .U16(0)
            .U16(static_cast<std::uint16_t>(f.FrameRight))
            .U16(static_cast<std::uint16_t>(f.FrameBottom));
        PWriteAll(fd_, strh.Span(), s.HeaderPos);

        // A stream with no chunks has no super entries and keeps its JUNK.
        if (multiPart && !s.Super.empty()) {
            LeBytes indx;
            indx.Id("indx").U32(SuperIndexSize(layout_.SuperIndexCapacity));
            indx.U16(4).U8(0).U8(0).U32(static_cast<std::uint32_t>(s.Super.size()));
            indx.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.ChunkId.data()), 4))
                .Zeros(12);
            for (const SuperEntry& e : s.Super) indx.U64(e.Offset).U32(e.Size).U32(e.Duration);
            PWriteAll(fd_, indx.Span(), s.IndexPos);
        }
    }
    if (multiPart) {
        LeBytes odml;
        odml.Id("LIST")
            .U32(4 + 8 + OdmlHeaderSize)
            .Id("odml")
            .Id("dmlh")
            .U32(OdmlHeaderSize)
            .U32(totalFrames);
        PWriteAll(fd_, odml.Span(), odmlPos_);
    }
}

}  // namespace fw
