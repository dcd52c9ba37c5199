/*
 * Builds a small RIFF AVI in memory with one video stream of 8-bit RLE frames, and the pictures
 * those frames should decode to, so a player can be checked pixel for pixel. pixelIndex fixes each
 * pixel's palette index per frame and paletteEntry its colour. encodeRle8 packs the indexes row by
 * row, and makeRleAvi wraps headers, palette, frame chunks and an idx1 index using chunk and list.
 * rlePicture paints the same indexes through the same palette.
 */
#include "RleAvi.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

namespace fw::test {

namespace {

QRgb paletteEntry(int i)
{
    return qRgb((i * 7) & 0xff, (i * 13 + 40) & 0xff, (i * 29 + 90) & 0xff);
}

int pixelIndex(int x, int y, int frame)
{
    // Runs of four pixels share an index, and each frame shifts the indexes by 11, so consecutive
    // frames differ. For example, x=5, y=7, frame 2 gives 1 + 10 + 22 = 33.
    return (x / 4 + (y / 3) * 5 + frame * 11) & 0xff;
}

void put32(QByteArray& b, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

void put16(QByteArray& b, std::uint16_t v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray c(id, 4);
    put32(c, static_cast<std::uint32_t>(body.size()));
    c += body;
    // The size field keeps the unpadded body size, and the pad byte keeps the next chunk at an
    // even offset.
    if (body.size() % 2)
        c.append('\0');
    return c;
}

QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

QByteArray encodeRle8(QSize size, int frame)
{
    QByteArray out;
    for (int y = size.height() - 1; y >= 0; --y) { // rows bottom-up
        int x = 0;
        while (x < size.width()) {
            const int value = pixelIndex(x, y, frame);
            int run = 1;
            // A run is capped at 255 because its count is one byte. A width of 37 gives nine runs
            // of four and a last run of one.
            while (x + run < size.width() && run < 255 && pixelIndex(x + run, y, frame) == value)
                ++run;
            out.append(static_cast<char>(run));
            out.append(static_cast<char>(value));
            x += run;
        }
        out.append('\0');
        // The last row ends with the end-of-bitmap pair instead of an end-of-line pair.
        out.append(y == 0 ? '\1' : '\0'); // end of line, end of bitmap after the last
    }
    return out;
}

} // namespace

QImage rlePicture(QSize size, int index)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, paletteEntry(pixelIndex(x, y, index)));
    return image;
}

QByteArray makeRleAvi(QSize size, int rate, int frames)
{
    const auto w = static_cast<std::uint32_t>(size.width());
    const auto h = static_cast<std::uint32_t>(size.height());

    QByteArray avih;
    // The first value is microseconds per frame, for example 100000 at 10 frames per second.
    for (std::uint32_t v : {1000000u / static_cast<std::uint32_t>(rate), 0u, 0u, 0x10u,
                            static_cast<std::uint32_t>(frames), 0u, 1u, w * h, w, h, 0u, 0u, 0u, 0u})
        put32(avih, v);

    QByteArray strh("vidsmrle", 8);
    for (std::uint32_t v : {0u, 0u, 0u, 1u, static_cast<std::uint32_t>(rate), 0u,
                            static_cast<std::uint32_t>(frames), w * h, 0xffffffffu, 0u})
        put32(strh, v);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, static_cast<std::uint16_t>(w));
    put16(strh, static_cast<std::uint16_t>(h));

    QByteArray strf;
    // Positive height marks a bottom-up DIB, which matches encodeRle8 writing the last row first.
    for (std::uint32_t v : {40u, w, h})
        put32(strf, v);
    put16(strf, 1);
    put16(strf, 8);
    for (std::uint32_t v : {1u /* BI_RLE8 */, w * h, 0u, 0u, 256u, 0u})
        put32(strf, v);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = paletteEntry(i);
        strf.append(static_cast<char>(qBlue(c)));
        strf.append(static_cast<char>(qGreen(c)));
        strf.append(static_cast<char>(qRed(c)));
        strf.append('\0');
    }

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray moviBody;
    QByteArray idx;
    for (int f = 0; f < frames; ++f) {
        const QByteArray data = encodeRle8(size, f);
        idx += QByteArray("00dc", 4);
        put32(idx, 0x10); // key frame
        // Frame 0 sits at offset 4; each later frame adds 8 header bytes plus the padded size of
        // the data before it.
        put32(idx, static_cast<std::uint32_t>(4 + moviBody.size())); // from the 'movi' type
        put32(idx, static_cast<std::uint32_t>(data.size()));
        moviBody += chunk("00dc", data);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", moviBody) + chunk("idx1", idx);
    return chunk("RIFF", body);
}

} // namespace fw::test
