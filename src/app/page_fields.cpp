/*
 * Builds a page's settings fields from its PageSettings. Spin fields come from TSpinEdit, and the
 * depth list comes from MakeDropDownList after its captions are translated.
 */
#include "app/page_fields.h"

#include "app/page_widgets.h"
#include "app/spin_edit.h"

#include <QCoreApplication>

#include <string>

namespace fw {

QStringList DepthCaptions(std::span<const DepthItem> items) {
    QStringList captions;
    // Looked up in the window's catalogue, where the page builders' own captions are.
    for (const DepthItem& item : items)
        captions << QCoreApplication::translate("TForm1", std::string(item.caption).c_str());
    return captions;
}

TSpinEdit* MakeDelayField(QWidget* parent, const PageSettings& page) {
    return new TSpinEdit(parent, page.delayMs, 0, 0, 1);
}

TSpinEdit* MakeWidthField(QWidget* parent, const PageSettings& page) {
    // Width and height share minSide and sizeStep and differ only in which side of maxSize bounds
    // them.
    return new TSpinEdit(parent, 0, page.minSide, page.maxSize.width, page.sizeStep);
}

TSpinEdit* MakeHeightField(QWidget* parent, const PageSettings& page) {
    return new TSpinEdit(parent, 0, page.minSide, page.maxSize.height, page.sizeStep);
}

QComboBox* MakeDepthList(QWidget* parent, const PageSettings& page, QRect geometry) {
    return MakeDropDownList(parent, DepthCaptions(page.depths), page.depthIndex, geometry);
}

}  // namespace fw
