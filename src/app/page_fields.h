#pragma once
// The settings fields of a conversion page, made from the page settings table: its frame delay,
// output sizes and colour-depth list start and hold as the converter's options do.

#include "recording/page_settings.h"

#include <QRect>
#include <QStringList>

class QComboBox;
class QWidget;

namespace fw {

class TSpinEdit;

// The captions of a colour-depth list, in list order, in the user's language.
QStringList DepthCaptions(std::span<const DepthItem> items);

// The frame-delay field, showing the page's delay (the field itself has no range: Start refuses a
// delay below 1 ms).
TSpinEdit* MakeDelayField(QWidget* parent, const PageSettings& page);
// The output-size fields: they show 0 until a source is opened and hold the page's size range.
TSpinEdit* MakeWidthField(QWidget* parent, const PageSettings& page);
TSpinEdit* MakeHeightField(QWidget* parent, const PageSettings& page);
// The colour-depth list on the page's first item.
QComboBox* MakeDepthList(QWidget* parent, const PageSettings& page, QRect geometry);

// The source control's place before a source is opened, at `left`, `top`.
inline QRect StageRect(const PageSettings& page, int left, int top) {
    return {left, top, page.stage.width, page.stage.height};
}

}  // namespace fw
