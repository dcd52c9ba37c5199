/*
 * Wraps zlib for one-shot raw deflate and inflate of buffers in memory. DeflateRaw sizes its
 * output with deflateBound so that a single Z_FINISH call completes, then trims the output to what
 * was written. InflateRaw fills a buffer the caller has sized and succeeds only when the stream
 * ends having filled it exactly.
 */
#include "gif/raw_deflate.h"

#include <zlib.h>

#include <limits>
#include <new>

namespace fw {

// Raw deflate streams, without zlib's header and checksum: the bytes never leave the process.
constexpr int kRawWindowBits = -15;

std::vector<uint8_t> DeflateRaw(std::span<const std::uint8_t> bytes) {
    // One call takes at most 4 GiB: a frame that large is more than a recording can hold anyway.
    if (bytes.size() > std::numeric_limits<uInt>::max()) throw std::bad_alloc();
    z_stream stream{};
    // Level 1 is zlib's fastest, the negative window bits select raw output, and memLevel 8 is
    // zlib's default.
    if (deflateInit2(&stream, 1, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::vector<uint8_t> out;
    int result = Z_MEM_ERROR;
    try {
        // deflateBound is the largest output this input can produce, so one deflate call reaches
        // Z_STREAM_END.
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

bool InflateRaw(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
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
    // Both a clean stream end and an exact count are required, so a stream that stops short fails,
    // and so does one with more data than out holds.
    return result == Z_STREAM_END && size == out.size();
}

}  // namespace fw
