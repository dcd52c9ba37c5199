/*
 * Builds the application, bitmaps, animations and preview form that the preview tests share, and
 * reads back what the form shows. A test calls MakeForm, then OpenPreview with an image, then
 * Shown or CentreColor to sample pixels. Frames are added through the two AddFrame overloads, and
 * the FrameSpec one builds on the bitmap one.
 */
#include "tests/preview/preview_fixtures.h"

#include <QApplication>
#include <QFrame>
#include <QPixmap>

namespace fw::test {

void EnsureApplication() {
    // Only one QApplication may exist per process, so later calls return early. The offscreen
    // platform is set before construction, so the tests run without a display.
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps references to them; the application is
    // allocated once and never deleted.
    static int argc = 1;
    static char name[] = "preview_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

QRgb Rgb(TColor color) {
    // TColor holds red in its low byte, green in the next and blue in the third, so 0x0000FF maps
    // to qRgb(255, 0, 0).
    return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

std::unique_ptr<TBitmap> SolidBitmap(int32_t width, int32_t height, TColor color,
                                     PixelDepth depth) {
    auto bitmap = std::make_unique<TBitmap>(width, height, depth);
    bitmap->FillRect({0, 0, width, height}, color);
    return bitmap;
}

std::unique_ptr<TBitmap> PositionBitmap(int32_t width, int32_t height) {
    auto bitmap = std::make_unique<TBitmap>(width, height, PixelDepth::Device);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const QRgb c = PositionColor(x, y);
            // Packs the QRgb back into TColor byte order, the reverse of Rgb, so a pixel grabbed
            // from the screen can be compared with PositionColor directly.
            bitmap->SetPixel(x, y,
                             static_cast<TColor>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16)));
        }
    }
    return bitmap;
}

QRgb PositionColor(int x, int y) {
    // Only the low 8 bits of each coordinate are kept, so positions 256 apart share a colour; blue
    // is always 0x80.
    return qRgb(x & 0xFF, y & 0xFF, 0x80);
}

void AddFrame(TGIFImage& image, const FrameSpec& wanted) {
    const auto bitmap = SolidBitmap(wanted.width, wanted.height, wanted.color);
    AddFrame(image, *bitmap, wanted.delayMs);
    // The new frame is the last one. Key colour, disposal and origin are applied after appending,
    // and UpdateScreenSize is called last, once size and origin are final.
    TGIFFrame& frame = *image.FrameAt(image.FrameCount() - 1);
    frame.SetKeyColor(wanted.keyColor);
    frame.SetDisposal(wanted.disposal);
    frame.SetOrigin(wanted.origin);
    image.UpdateScreenSize();
}

void AddFrame(TGIFImage& image, const TBitmap& bitmap, uint16_t delayMs) {
    const int32_t index = image.AppendFrame(bitmap);
    image.FrameAt(index)->SetDelayMs(delayMs);
}

std::unique_ptr<TGIFImage> SolidAnimation(const std::vector<TColor>& colors) {
    auto image = std::make_unique<TGIFImage>();
    for (TColor color : colors) AddFrame(*image, FrameSpec{.color = color});
    return image;
}

std::unique_ptr<TForm2> MakeForm() {
    EnsureApplication();
    auto form = std::make_unique<TForm2>();
    QPalette palette = form->Panel1->palette();
    // The panel's window colour is set to kPanelColor, so tests can tell panel pixels from picture
    // pixels.
    palette.setColor(QPalette::Window, QColor::fromRgb(kPanelColor));
    form->Panel1->setPalette(palette);
    return form;
}

void OpenPreview(TForm2& form, const TGIFImage& image, bool loop) {
    form.setWindowTitle(QStringLiteral("Preview Animated GIF"));
    form.GIFAnimator1->SetLoop(loop);
    // Loop is set before the image, and show() comes last, so the form is visible before any grab.
    form.GIFAnimator1->SetImage(&image);
    form.show();
}

QImage Shown(TForm2& form) {
    // Grabs the whole panel and crops it to the animator's geometry, which is relative to the
    // panel, so Shown's coordinates start at the animator's corner. Converting to RGB32 makes
    // every pixel opaque, which is why tests compare against qRgb values.
    const QImage panel = form.Panel1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return panel.copy(form.GIFAnimator1->geometry());
}

QRgb CentreColor(TForm2& form) {
    const QImage shown = Shown(form);
    // Integer halving picks the middle pixel, or the one just right of and below the middle when a
    // size is even.
    return shown.pixel(shown.width() / 2, shown.height() / 2);
}

}  // namespace fw::test
