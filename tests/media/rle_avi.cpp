/*
 * Builds, in memory, a small AVI whose one video stream is 8-bit run-length coded, together with
 * the pictures it should decode to. PixelIndex and PaletteEntry fix every pixel, and both the
 * encoder and RlePicture use them, so a decoded frame can be compared with RlePicture of the same
 * index. Chunk and List write the RIFF framing, and Put32 and Put16 write little-endian fields.
 * MakeRleAvi nests the headers, a 'movi' list of frame chunks and an 'idx1' index into that list.
 */
#include "tests/media/rle_avi.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

namespace fw::test {

namespace {

QRgb PaletteEntry(int i) {
    // For example, i = 10 gives (70, 170, 124), because 380 & 0xff is 124.
    return qRgb((i * 7) & 0xff, (i * 13 + 40) & 0xff, (i * 29 + 90) & 0xff);
}

int PixelIndex(int x, int y, int frame) {
    // Each 4×3 block shares one index, and every frame shifts it by 11; x = 9, y = 7, frame 1
    // gives 2 + 10 + 11 = 23.
    return (x / 4 + (y / 3) * 5 + frame * 11) & 0xff;
}

void Put32(QByteArray& b, std::uint32_t v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

void Put16(QByteArray& b, std::uint16_t v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray c(id, 4);
    Put32(c, static_cast<std::uint32_t>(body.size()));
    c += body;
    // The size field counts the body without the pad byte, and the padding keeps the next chunk on
    // an even offset.
    if (body.size() % 2) c.append('\0');
    return c;
}

QByteArray List(const char* type, const QByteArray& body) {
    return Chunk("LIST", QByteArray(type, 4) + body);
}

QByteArray EncodeRle8(QSize size, int frame) {
    QByteArray out;
    // Each row is written as (count, index) pairs of at most 255 pixels; neighbouring 4-pixel
    // blocks differ, so a 40-pixel row is ten runs of 4.
    for (int y = size.height() - 1; y >= 0; --y) {  // rows bottom-up
        int x = 0;
        while (x < size.width()) {
            const int value = PixelIndex(x, y, frame);
            int run = 1;
            while (x + run < size.width() && run < 255 && PixelIndex(x + run, y, frame) == value)
                ++run;
            out.append(static_cast<char>(run));
            out.append(static_cast<char>(value));
            x += run;
        }
        out.append('\0');
        out.append(y == 0 ? '\1' : '\0');  // end of line, end of bitmap after the last
    }
    return out;
}

}  // namespace

QImage RlePicture(QSize size, int index) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, PaletteEntry(PixelIndex(x, y, index)));
    return image;
}

QByteArray MakeRleAvi(QSize size, int rate, int frames) {
    const auto w = static_cast<std::uint32_t>(size.width());
    const auto h = static_cast<std::uint32_t>(size.height());

    QByteArray avih;
    // The first field is microseconds per picture, so rate 10 gives 100000.
    for (std::uint32_t v :
         {1000000u / static_cast<std::uint32_t>(rate), 0u, 0u, 0x10u,
          static_cast<std::uint32_t>(frames), 0u, 1u, w * h, w, h, 0u, 0u, 0u, 0u})
        Put32(avih, v);

    QByteArray strh("vidsmrle", 8);
    for (std::uint32_t v : {0u, 0u, 0u, 1u, static_cast<std::uint32_t>(rate), 0u,
                            static_cast<std::uint32_t>(frames), w * h, 0xffffffffu, 0u})
        Put32(strh, v);
    Put16(strh, 0);
    Put16(strh, 0);
    Put16(strh, static_cast<std::uint16_t>(w));
    Put16(strh, static_cast<std::uint16_t>(h));

    QByteArray strf;
    for (std::uint32_t v : {40u, w, h}) Put32(strf, v);
    Put16(strf, 1);
    Put16(strf, 8);
    for (std::uint32_t v : {1u /* BI_RLE8 */, w * h, 0u, 0u, 256u, 0u}) Put32(strf, v);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = PaletteEntry(i);
        strf.append(static_cast<char>(qBlue(c)));
        strf.append(static_cast<char>(qGreen(c)));
        strf.append(static_cast<char>(qRed(c)));
        strf.append('\0');
    }

    const QByteArray hdrl =
        List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));

    QByteArray moviBody;
    QByteArray idx;
    for (int f = 0; f < frames; ++f) {
        const QByteArray data = EncodeRle8(size, f);
        idx += QByteArray("00dc", 4);
        Put32(idx, 0x10);                                             // key frame
        // Index offsets count from the 4-byte 'movi' type, so the first frame is at 4 and the next
        // at 4 + 8 + the first frame's data size, plus a pad byte when that size is odd.
        Put32(idx, static_cast<std::uint32_t>(4 + moviBody.size()));  // from the 'movi' type
        Put32(idx, static_cast<std::uint32_t>(data.size()));
        moviBody += Chunk("00dc", data);
    }
    const QByteArray body =
        QByteArray("AVI ", 4) + hdrl + List("movi", moviBody) + Chunk("idx1", idx);
    return Chunk("RIFF", body);
}

}  // namespace fw::test
