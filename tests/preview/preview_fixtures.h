#pragma once
// Animations built from solid and patterned bitmaps, and a preview window whose panel has a
// colour of its own, so that grabbed pixels tell frames, offsets and transparency apart.

#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "preview/form2.h"
#include "preview/gif_animator.h"

#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <vector>

namespace fw::test {

// Makes sure a QApplication exists (offscreen) for widget tests.
void EnsureApplication();

// The colour of the preview panel in the test window.
inline constexpr QRgb kPanelColor = 0xFF123456;

// QImage's form of a colour 0x00BBGGRR.
QRgb Rgb(TColor color);

std::unique_ptr<TBitmap> SolidBitmap(int32_t width, int32_t height, TColor color,
                                     PixelDepth depth = PixelDepth::Device);
// Each pixel tells where it is: red = x mod 256, green = y mod 256, blue = 0x80.
std::unique_ptr<TBitmap> PositionBitmap(int32_t width, int32_t height);
// The colour PositionBitmap gives to (x, y).
QRgb PositionColor(int x, int y);

struct FrameSpec {
    TColor color = clWhite;
    int32_t width = 40;
    int32_t height = 30;
    uint16_t delayMs = 100;
    TColor keyColor = clNone;
    uint8_t disposal = 0;
    TPoint origin{};
};

// Appends a solid frame as the recorder does, then sets its delay, key colour, disposal and origin.
void AddFrame(TGIFImage& image, const FrameSpec& wanted);
void AddFrame(TGIFImage& image, const TBitmap& bitmap, uint16_t delayMs = 100);
// Solid frames of the given colours, 40 x 30, 100 ms each.
std::unique_ptr<TGIFImage> SolidAnimation(const std::vector<TColor>& colors);

// A preview window with the test panel colour.
std::unique_ptr<TForm2> MakeForm();
// What a caller does before showing the window, then a non-blocking show.
void OpenPreview(TForm2& form, const TGIFImage& image, bool loop);
// The animator's area as the screen would show it (its panel behind it).
QImage Shown(TForm2& form);
// The colour at the centre of the animator's area.
QRgb CentreColor(TForm2& form);

}  // namespace fw::test
