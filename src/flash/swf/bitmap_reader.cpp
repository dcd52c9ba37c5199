// Bitmap tags: JPEG data made decodable, lossless data decoded to premultiplied ARGB.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// Inflates a zlib stream into at most limit bytes, growing the buffer with the output so that
// a header promising a big image costs nothing until the data is really there. Returns what
// came out before an error or the end of the stream.
std::vector<std::uint8_t> InflateLimited(std::span<const std::uint8_t> in, std::size_t limit,
                                         ParseContext& ctx) {
    std::vector<std::uint8_t> out;
    // A zero limit or empty input returns empty without starting zlib.
    if (limit == 0 || in.empty()) return out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return out;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
    std::size_t used = 0;
    // The first buffer is four times the input but at least 64 KiB, capped at the limit: a 10 KB
    // input with a 1 MB limit starts at 64 KiB and doubles to 128, 256 KiB and so on.
    out.resize(std::min(limit, std::max<std::size_t>(in.size() * 4, 64 * 1024)));
    for (;;) {
        if (used == out.size()) {
            // Output past the limit is never produced; the stream is abandoned once the buffer is
            // full at the limit.
            if (used == limit) break;
            out.resize(std::min(limit, out.size() * 2));
        }
        zs.next_out = out.data() + used;
        zs.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - used, UINT32_MAX));
        const uInt before = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        used += before - zs.avail_out;
        // Stream end, an error or no further progress all stop the loop, and whatever was inflated
        // is kept.
        if (rc != Z_OK) break;
    }
    inflateEnd(&zs);
    out.resize(used);
    // Only bytes actually produced are charged, not the limit.
    ctx.ChargeRecord(used, "bitmap data");
    return out;
}

bool StartsWith(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

std::uint32_t Be16(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// Pixel size from the frame header of a JPEG stream (0, 0 when there is none).
void JpegSize(std::span<const std::uint8_t> d, std::uint32_t& w, std::uint32_t& h) {
    std::size_t i = 0;
    while (i + 1 < d.size()) {
        // The walk reads only marker segments; the first byte that is not 0xFF ends it with the
        // size unset.
        if (d[i] != 0xFF) return;
        const std::uint8_t m = d[i + 1];
        if (m == 0xFF) {
            ++i;
            continue;
        }
        // These markers have no length field, so only their two bytes are skipped.
        if (m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        if (i + 4 > d.size()) return;
        const std::size_t len = Be16(&d[i + 2]);
        // Start-of-frame markers are C0 to CF except C4, C8 and CC, which do not carry a frame
        // header.
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (i + 9 > d.size()) return;
            // After the marker and two length bytes come one precision byte, then height and
            // width, each big-endian.
            h = Be16(&d[i + 5]);
            w = Be16(&d[i + 7]);
            return;
        }
        // Reaching the scan, or a length too small to advance, ends the search with w and h
        // unchanged.
        if (m == 0xDA || len < 2) return;
        i += 2 + len;
    }
}

// Sniffs the image kind and reads its pixel size.
void Classify(Bitmap& b) {
    const auto& d = b.encoded;
    if (StartsWith(d, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        b.format = Bitmap::Format::Png;
        if (d.size() >= 24) {
            // The PNG header chunk follows the 8-byte signature and its length and type fields, so
            // width and height sit at bytes 16 and 20, big-endian.
            b.width = Be32(&d[16]);
            b.height = Be32(&d[20]);
        }
    } else if (StartsWith(d, {'G', 'I', 'F', '8', '9', 'a'}) ||
               StartsWith(d, {'G', 'I', 'F', '8', '7', 'a'})) {
        b.format = Bitmap::Format::Gif;
        if (d.size() >= 10) {
            // GIF screen width and height are little-endian at bytes 6 and 8.
            b.width = d[6] | (d[7] << 8);
            b.height = d[8] | (d[9] << 8);
        }
    } else {
        // Data that is neither PNG nor GIF is taken as JPEG.
        b.format = Bitmap::Format::Jpeg;
        JpegSize(d, b.width, b.height);
    }
    // Multiplied in 64 bits so large sizes cannot wrap; an unknown size of 0 passes.
    if (std::uint64_t{b.width} * b.height > kMaxBitmapPixels) {
        b.format = Bitmap::Format::Invalid;
        b.encoded.clear();
    }
}

std::vector<std::uint8_t> EncodedImage(std::span<const std::uint8_t> data, ParseContext& ctx) {
    // The two extra bytes cover the EOI that RepairJpeg may append.
    ctx.Charge(data.size() + 2);
    const bool png = StartsWith(data, {0x89, 'P', 'N', 'G'});
    const bool gif = StartsWith(data, {'G', 'I', 'F', '8'});
    // PNG and GIF are copied unchanged; only JPEG data goes through repair.
    if (png || gif) return {data.begin(), data.end()};
    return RepairJpeg(data);
}

std::uint32_t PremultipliedPixel(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Colours are already premultiplied; clamping keeps each channel at most alpha, e.g. a = 128,
    // r = 200 gives r = 128.
    r = std::min(r, a);
    g = std::min(g, a);
    b = std::min(b, a);
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

void DecodeLossless(Bitmap& b, ByteReader& r, ParseContext& ctx) {
    const bool withAlpha = b.tagCode == tag::DefineBitsLossless2;
    const std::uint8_t format = r.U8();
    const std::uint32_t w = r.U16();
    const std::uint32_t h = r.U16();
    // Format 3 is palette-indexed, 4 is 15-bit RGB and allowed only without alpha, and 5 is 32
    // bits per pixel.
    if (format != 3 && format != 5 && !(format == 4 && !withAlpha))
        throw SwfError("bitmap " + std::to_string(b.id) + ": unknown lossless format " +
                       std::to_string(format));
    // The stored count is one less than the entries, so 0 means one colour and 255 means 256.
    const std::size_t paletteSize = format == 3 ? std::size_t{r.U8()} + 1 : 0;
    if (w == 0 || h == 0 || std::uint64_t{w} * h > kMaxBitmapPixels)
        throw SwfError("bitmap " + std::to_string(b.id) + ": unusable size " + std::to_string(w) +
                       "x" + std::to_string(h));
    const std::size_t paletteBytes = paletteSize * (withAlpha ? 4 : 3);
    // Rows are padded to 4 bytes: width 5 gives stride 8 for a palette and 12 for 15-bit pixels.
    const std::size_t stride = format == 3   ? (w + 3) & ~std::size_t{3}
                               : format == 4 ? (2 * w + 3) & ~std::size_t{3}
                                             : 4 * w;
    const std::size_t expected = paletteBytes + stride * h;
    const std::vector<std::uint8_t> data = InflateLimited(r.Rest(), expected, ctx);
    // Short data is a damaged bitmap (its fills draw nothing); it also keeps a few bytes of
    // input from making us allocate a huge picture.
    if (data.size() < expected)
        throw SwfError("bitmap " + std::to_string(b.id) + ": pixel data ends early");
    // Charged only once the pixel data is known to be complete, for the 4 bytes per pixel kept.
    ctx.ChargeRecord(std::size_t{w} * h * 4, "bitmap " + std::to_string(b.id));

    std::vector<std::uint32_t> palette(paletteSize);
    for (std::size_t i = 0; i < paletteSize; ++i) {
        const std::uint8_t* p = &data[i * (withAlpha ? 4 : 3)];
        palette[i] = withAlpha ? PremultipliedPixel(p[3], p[0], p[1], p[2])
                               : PremultipliedPixel(255, p[0], p[1], p[2]);
    }
    // A palette index past the end becomes transparent with alpha and opaque black without.
    const std::uint32_t missing = withAlpha ? 0u : 0xFF000000u;  // index beyond the palette
    b.width = w;
    b.height = h;
    b.pixels.assign(std::size_t{w} * h, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::size_t rowStart = paletteBytes + y * stride;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t& out = b.pixels[std::size_t{y} * w + x];
            if (format == 3) {
                if (rowStart + x >= data.size()) break;
                const std::uint8_t index = data[rowStart + x];
                out = index < paletteSize ? palette[index] : missing;
            } else if (format == 4) {
                if (rowStart + 2 * x + 1 >= data.size()) break;
                // Big-endian 16-bit pixels with red, green and blue in bits 10–14, 5–9 and 0–4.
                const std::uint32_t v =
                    (std::uint32_t{data[rowStart + 2 * x]} << 8) | data[rowStart + 2 * x + 1];
                auto expand = [](std::uint32_t c) {
                    // Widens 5 bits to 8 by repeating the top bits: 31 gives 255, 16 gives 132.
                    return static_cast<std::uint8_t>((c << 3) | (c >> 2));
                };
                out = PremultipliedPixel(255, expand((v >> 10) & 31), expand((v >> 5) & 31),
                                         expand(v & 31));
            } else {
                if (rowStart + 4 * x + 3 >= data.size()) break;
                const std::uint8_t* p = &data[rowStart + 4 * x];
                // Bytes are A, R, G, B; without alpha the first byte is ignored and the pixel is
                // opaque.
                out = withAlpha ? PremultipliedPixel(p[0], p[1], p[2], p[3])
                                : PremultipliedPixel(255, p[1], p[2], p[3]);
            }
        }
    }
    b.format = Bitmap::Format::Pixels;
}

}  // namespace

std::vector<std::uint8_t> RepairJpeg(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out;
    out.reserve(in.size() + 2);
    const std::size_t n = in.size();
    std::size_t i = 0;
    bool haveSoi = false;
    while (i < n) {
        std::size_t j = i;  // first of the FF bytes before the marker code
        // A byte that is not a marker ends the walk; the rest is copied unchanged below.
        if (in[j] != 0xFF) break;
        while (j + 1 < n && in[j + 1] == 0xFF) ++j;
        if (j + 1 >= n) break;
        const std::uint8_t m = in[j + 1];
        // FF followed by 00 is entropy data, not a marker.
        if (m == 0x00) break;  // not a marker: not header structure any more
        if (m == 0xD8) {
            // Only the first SOI is kept, so tables and image read as one stream.
            if (!haveSoi) out.insert(out.end(), {0xFF, 0xD8});
            haveSoi = true;
            i = j + 2;
            continue;
        }
        // Every EOI before the scan is dropped, which removes the seam between tables and image.
        if (m == 0xD9) {
            i = j + 2;
            continue;
        }
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            out.insert(out.end(), {0xFF, m});
            i = j + 2;
            continue;
        }
        // At start of scan the walk ends, and the scan is copied unchanged from its marker.
        if (m == 0xDA) {
            i = j;
            break;
        }
        if (j + 4 > n) break;
        const std::size_t len = Be16(&in[j + 2]);
        // A length that is too short or runs past the end stops the walk, and everything from that
        // marker on is copied unchanged.
        if (len < 2 || j + 2 + len > n) {
            i = j;
            break;
        }
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(j),
                   in.begin() + static_cast<std::ptrdiff_t>(j + 2 + len));
        i = j + 2 + len;
    }
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(std::min(i, n)), in.end());
    // A missing trailing EOI is appended.
    if (out.size() < 2 || out[out.size() - 2] != 0xFF || out.back() != 0xD9)
        out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

Bitmap ReadBitmap(std::span<const std::uint8_t> body, std::uint16_t code, ParseContext& ctx) {
    ByteReader r(body);
    Bitmap b;
    b.tagCode = code;
    b.id = r.U16();
    switch (code) {
    case tag::DefineBits: {
        // DefineBits stores only image data; the movie's shared JPEG tables are put in front of it
        // before repair.
        std::vector<std::uint8_t> joined = ctx.jpegTables;
        const auto data = r.Rest();
        joined.insert(joined.end(), data.begin(), data.end());
        b.encoded = EncodedImage(joined, ctx);
        Classify(b);
        break;
    }
    case tag::DefineBitsJpeg2:
        b.encoded = EncodedImage(r.Rest(), ctx);
        Classify(b);
        break;
    case tag::DefineBitsJpeg3:
    case tag::DefineBitsJpeg4: {
        const std::uint32_t imageSize = r.U32();
        // The deblocking strength is stored as an 8.8 fixed-point value.
        if (code == tag::DefineBitsJpeg4) b.deblock = r.U16() / 256.0;
        // A stated image size past the body is clamped to what remains.
        const std::size_t take = std::min<std::size_t>(imageSize, r.Remaining());
        b.encoded = EncodedImage(r.Bytes(take), ctx);
        Classify(b);
        // An alpha plane is read only for JPEG data of known size; PNG or GIF data ignores the
        // bytes that follow.
        if (b.format == Bitmap::Format::Jpeg && b.width > 0 && b.height > 0) {
            const std::size_t planeSize = std::size_t{b.width} * b.height;
            b.alpha = InflateLimited(r.Rest(), planeSize, ctx);
            // A plane of the wrong size is dropped whole, leaving the image opaque.
            if (b.alpha.size() != planeSize) b.alpha.clear();
        }
        break;
    }
    default:
        // Every code not listed above is decoded as lossless; only DefineBitsLossless2 reads
        // alpha.
        DecodeLossless(b, r, ctx);
        break;
    }
    return b;
}

}  // namespace fw::swf
