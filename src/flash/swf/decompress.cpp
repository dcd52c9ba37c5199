// Undoing the whole-body compression of CWS (zlib) and ZWS (LZMA) files.
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "flash/swf/error.h"
#include "flash/swf/reader.h"

namespace fw::swf {

namespace {

constexpr std::size_t kPrefix = 8;

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Output buffer that grows as data arrives, never past its limit, so a header that lies about
// the length costs no memory up front.
class GrowingOutput {
public:
    GrowingOutput(std::size_t limit, std::size_t inputSize) : limit_(limit) {
        buffer_.resize(std::min(limit, std::max<std::size_t>(inputSize * 4, 64 * 1024)));
    }
    bool Full() const { return used_ >= limit_; }
    // Space for the next chunk of output.
    std::uint8_t* Next(std::size_t& available) {
        if (used_ == buffer_.size()) buffer_.resize(std::min(limit_, buffer_.size() * 2));
        available = buffer_.size() - used_;
        return buffer_.data() + used_;
    }
    void Produced(std::size_t n) { used_ += n; }
    std::size_t Used() const { return used_; }
    std::vector<std::uint8_t> Take(std::span<const std::uint8_t> prefix) {
        buffer_.resize(used_);
        buffer_.insert(buffer_.begin(), prefix.begin(), prefix.end());
        return std::move(buffer_);
    }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    std::size_t limit_;
};

void InflateBody(std::span<const std::uint8_t> in, GrowingOutput& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw SwfError("SWF body cannot be decompressed: zlib initialisation failed");
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
    int rc = Z_OK;
    while (!out.Full()) {
        std::size_t avail = 0;
        std::uint8_t* dst = out.Next(avail);
        avail = std::min<std::size_t>(avail, UINT32_MAX);
        zs.next_out = dst;
        zs.avail_out = static_cast<uInt>(avail);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.Produced(avail - zs.avail_out);
        if (rc != Z_OK) break;  // end of stream, damaged data or truncated input
    }
    inflateEnd(&zs);
    if (out.Used() == 0 && rc != Z_STREAM_END)
        throw SwfError("SWF body cannot be decompressed: damaged zlib data");
}

void LzmaBody(std::span<const std::uint8_t> file, std::size_t expected, GrowingOutput& out) {
    if (file.size() < 17) throw SwfError("SWF file is truncated: LZMA header incomplete");
    // The .lzma header liblzma expects: properties, then the real uncompressed size so that
    // streams without an end marker still finish. The dictionary is allocated in full up front,
    // so it is capped by what the data can need: never more than the body, and not more than a
    // generous multiple of the compressed size (a lying header would otherwise cost 256 MiB).
    std::uint8_t header[13];
    std::memcpy(header, file.data() + 12, 5);
    const std::uint64_t reachable =
        std::max<std::uint64_t>(std::uint64_t{1} << 20, std::uint64_t{256} * file.size());
    const std::uint32_t dict = static_cast<std::uint32_t>(std::max<std::uint64_t>(
        4096, std::min<std::uint64_t>({Le32(header + 1), expected, reachable})));
    for (int i = 0; i < 4; ++i) header[1 + i] = static_cast<std::uint8_t>(dict >> (8 * i));
    for (int i = 0; i < 8; ++i)
        header[5 + i] = static_cast<std::uint8_t>(std::uint64_t{expected} >> (8 * i));

    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&strm, std::uint64_t{512} << 20) != LZMA_OK)
        throw SwfError("SWF body cannot be decompressed: LZMA initialisation failed");
    lzma_ret rc = LZMA_OK;
    auto feed = [&](const std::uint8_t* data, std::size_t size, lzma_action action) {
        strm.next_in = data;
        strm.avail_in = size;
        while (!out.Full()) {
            std::size_t avail = 0;
            strm.next_out = out.Next(avail);
            strm.avail_out = avail;
            rc = lzma_code(&strm, action);
            out.Produced(avail - strm.avail_out);
            if (rc != LZMA_OK) return;
            if (strm.avail_in == 0 && action == LZMA_RUN) return;
            if (strm.avail_in == 0 && strm.avail_out != 0)
                return;  // finished input, nothing more out
        }
    };
    feed(header, sizeof header, LZMA_RUN);
    if (rc == LZMA_OK) feed(file.data() + 17, file.size() - 17, LZMA_FINISH);
    lzma_end(&strm);
    if (out.Used() == 0 && rc != LZMA_STREAM_END)
        throw SwfError("SWF body cannot be decompressed: damaged LZMA data");
}

}  // namespace

std::vector<std::uint8_t> DecompressSwf(std::span<const std::uint8_t> file) {
    if (file.size() < kPrefix) throw SwfError("Not an SWF file: shorter than its 8-byte header");
    const std::uint8_t sig = file[0];
    if ((sig != 'F' && sig != 'C' && sig != 'Z') || file[1] != 'W' || file[2] != 'S')
        throw SwfError("Not an SWF file: the signature is not FWS, CWS or ZWS");
    if (file[3] == 0) throw SwfError("Not a valid SWF file: version 0");
    const std::uint32_t declared = Le32(file.data() + 4);
    if (declared < kPrefix)
        throw SwfError("Not a valid SWF file: declared length " + std::to_string(declared));
    const std::size_t expected = declared - kPrefix;
    if (expected > kMaxBodyBytes)
        throw SwfError("SWF file declares " + std::to_string(declared) +
                       " bytes, more than the 256 MiB limit");

    std::uint8_t prefix[kPrefix];
    std::memcpy(prefix, file.data(), kPrefix);
    prefix[0] = 'F';

    if (sig == 'F') {
        // Uncompressed: take what is there; a wrong FileLength is tolerated.
        const std::size_t n = std::min(file.size() - kPrefix, kMaxBodyBytes);
        std::vector<std::uint8_t> out(prefix, prefix + kPrefix);
        out.insert(out.end(), file.begin() + kPrefix,
                   file.begin() + static_cast<std::ptrdiff_t>(kPrefix + n));
        return out;
    }
    GrowingOutput out(expected, file.size());
    if (sig == 'C')
        InflateBody(file.subspan(kPrefix), out);
    else
        LzmaBody(file, expected, out);
    return out.Take(prefix);
}

}  // namespace fw::swf
