// Decoding of bitmap characters into images: JPEG with and without an alpha plane, PNG, the
// reader's premultiplied pixels, and damaged data.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>

#include "flash/bitmap_decode.h"

namespace fw {
namespace {

// Saves the image into an in-memory buffer at quality 100, so JPEG loss stays within the tests'
// tolerance of 3 per channel.
std::vector<std::uint8_t> Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return {bytes.begin(), bytes.end()};
}

// The default 4 by 2 size gives 8 pixels, so an 8-byte alpha plane matches it and a 5-byte one
// does not.
QImage Flat(QColor color, int w = 4, int h = 2) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(BitmapDecode, EncodedImagesAndAlphaPlanes) {
    struct Case {
        const char* name;
        swf::Bitmap::Format format;
        std::vector<std::uint8_t> encoded;
        std::vector<std::uint8_t> alpha;
        QRgb expected;  // premultiplied pixel (0, 0)
    };
    // Encoded once and shared by the three JPEG cases so they differ only in their alpha plane.
    const auto jpeg = Encode(Flat(QColor(200, 100, 40)), "jpeg");
    // In the alpha case, red 200 is clamped to alpha 128, while green 100 and blue 40 are already
    // below 128 and stay as they are. The 5-byte plane leaves the image opaque.
    const Case cases[] = {
        {"jpeg", swf::Bitmap::Format::Jpeg, jpeg, {}, qRgba(200, 100, 40, 255)},
        // Colours are taken as premultiplied already: clamped to alpha, not scaled.
        {"jpeg with alpha", swf::Bitmap::Format::Jpeg, jpeg, std::vector<std::uint8_t>(8, 128),
         qRgba(128, 100, 40, 128)},
        {"alpha plane of the wrong size", swf::Bitmap::Format::Jpeg, jpeg,
         std::vector<std::uint8_t>(5, 0), qRgba(200, 100, 40, 255)},
        {"png",
         swf::Bitmap::Format::Png,
         Encode(Flat(QColor(10, 20, 30)), "png"),
         {},
         qRgba(10, 20, 30, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Bitmap bitmap;
        bitmap.format = c.format;
        bitmap.encoded = c.encoded;
        bitmap.alpha = c.alpha;
        // Converting every result to premultiplied lets JPEG, PNG and alpha cases be compared in
        // one representation.
        const QImage image =
            DecodeBitmap(bitmap).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(image.size(), QSize(4, 2));
        const QRgb got = image.pixel(0, 0);
        EXPECT_NEAR(qRed(got), qRed(c.expected), 3);
        EXPECT_NEAR(qGreen(got), qGreen(c.expected), 3);
        EXPECT_NEAR(qBlue(got), qBlue(c.expected), 3);
        // Alpha must match exactly; only colour channels get JPEG tolerance.
        EXPECT_EQ(qAlpha(got), qAlpha(c.expected));
    }
}

TEST(BitmapDecode, DamagedDataGivesNoImage) {
    std::vector<swf::Bitmap> cases(4);
    cases[0].format = swf::Bitmap::Format::Jpeg;
    cases[0].encoded = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9};
    cases[1].format = swf::Bitmap::Format::Png;
    cases[1].encoded = {0x89, 'P', 'N', 'G'};
    cases[2].format = swf::Bitmap::Format::Pixels;  // pixel count does not match the size
    cases[2].width = cases[2].height = 3;
    // A 3 by 3 bitmap needs 9 pixels but gets 1.
    cases[2].pixels = {0xFF000000u};
    cases[3].format = swf::Bitmap::Format::Invalid;
    for (const swf::Bitmap& bitmap : cases) EXPECT_TRUE(DecodeBitmap(bitmap).isNull());
}

TEST(BitmapDecode, ReaderPixelsAreKeptAsTheyAre) {
    swf::Bitmap bitmap;
    bitmap.format = swf::Bitmap::Format::Pixels;
    bitmap.width = 2;
    bitmap.height = 1;
    // Each channel is at most its alpha, for example red 0x40 under alpha 0x80, so exact equality
    // shows the pixels were not converted.
    bitmap.pixels = {0x80400000u, 0xFF00FF00u};
    const QImage image = DecodeBitmap(bitmap);
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(0, 0), 0x80400000u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF00FF00u);
}

}  // namespace
}  // namespace fw

int main(int argc, char** argv) {
    // Image format plugins (JPEG) load with a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
