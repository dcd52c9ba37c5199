#pragma once
// Image1: the never-visible holder of the staging bitmap that each capture tick draws the source
// control into before the frame is appended. The bitmap does not exist until the first tick,
// which creates it at the holder's size in the device format.

#include "platform/bitmap.h"

#include <QWidget>

#include <memory>

namespace fw {

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent) : QWidget(parent) { hide(); }

    // The staging bitmap, or null before the first tick.
    TBitmap* Bitmap() const { return bitmap_.get(); }
    // The staging bitmap, created at the holder's size in the device format when missing.
    TBitmap& EnsureBitmap() {
        if (!bitmap_) bitmap_ = std::make_unique<TBitmap>(width(), height(), PixelDepth::Device);
        return *bitmap_;
    }

private:
    std::unique_ptr<TBitmap> bitmap_;
};

}  // namespace fw
