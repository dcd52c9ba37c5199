/*
 * Fills and runs the transparent-colour combo box. Each entry keeps its TColor as item data. Entry
 * 0 is the custom colour, which SetCustom rewrites when the colour dialog returns a choice or
 * SelectColor meets an unlisted colour. The 16 standard and 25 system colours follow, each with a
 * drawn swatch and a name respaced by ColorDisplayName.
 */
#include "app/color_combo_box.h"

#include "app/dialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace fw {

namespace {

constexpr std::array<TColor, 16> kStandardColors = {
    clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
    clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite,
};
// System entries are clSystemColor ORed with 0 through 24.
constexpr int kSystemColorEntries = 25;  // codes 0x80000000 .. 0x80000018

QColor ToQColor(TColor color) {
    // ColorToRGB turns a system-colour code into an RGB value before the channels are split.
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
    // The alpha of the chosen colour is dropped.
    return RGB(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
               static_cast<uint8_t>(color.blue()));
}

QIcon Swatch(TColor color) {
    // Drawn for each scale a screen may have, so its border stays one sharp line at 200 %.
    QIcon icon;
    for (const int scale : {1, 2, 3}) {
        QPixmap pixmap(22 * scale, 14 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Sizes are in logical pixels and the device pixel ratio scales them. The swatch is a grey
        // one-pixel frame around the colour.
        painter.fillRect(QRectF(0, 0, 22, 14), QColor(96, 96, 96));
        painter.fillRect(QRectF(1, 1, 20, 12), ToQColor(color));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QString ColorDisplayName(TColor color) {
    QString name = QString::fromLatin1(ColorName(color).data(),
                                       static_cast<qsizetype>(ColorName(color).size()));
    // For example clBtnFace becomes BtnFace and then Btn Face. A name without the prefix is only
    // respaced.
    if (name.startsWith("cl")) name.remove(0, 2);
    QString shown;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (i > 0 && name[i].isUpper()) shown += ' ';
        shown += name[i];
    }
    return shown;
}

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(22, 14));
    setMaxVisibleItems(16);
    addItem(Swatch(custom_), QCoreApplication::translate("TColorComboBox", "Custom..."),
            QVariant::fromValue<uint>(custom_));
    for (TColor color : kStandardColors)
        addItem(Swatch(color), ColorDisplayName(color), QVariant::fromValue<uint>(color));
    for (int i = 0; i < kSystemColorEntries; ++i) {
        const TColor color = clSystemColor | static_cast<TColor>(i);
        addItem(Swatch(color), ColorDisplayName(color), QVariant::fromValue<uint>(color));
    }
    // Red is selected at start.
    SelectColor(clRed);
    connect(this, &QComboBox::activated, this, &TColorComboBox::EntryActivated);
}

TColor TColorComboBox::SelectedColor() const {
    const int index = currentIndex();
    // With no selection the result is clNone.
    if (index < 0) return clNone;
    return static_cast<TColor>(itemData(index).toUInt());
}

void TColorComboBox::SelectColor(TColor color) {
    // The search starts at 1, so the custom entry never matches. An unlisted colour becomes the
    // custom colour and is selected.
    for (int i = 1; i < count(); ++i) {
        if (static_cast<TColor>(itemData(i).toUInt()) == color) {
            setCurrentIndex(i);
            return;
        }
    }
    SetCustom(color);
    setCurrentIndex(kCustomIndex);
}

std::vector<TColor> TColorComboBox::EntryColors() const {
    std::vector<TColor> colors;
    for (int i = 0; i < count(); ++i) colors.push_back(static_cast<TColor>(itemData(i).toUInt()));
    return colors;
}

void TColorComboBox::EntryActivated(int index) {
    // Only activating Custom opens the dialog. A cancelled dialog keeps the previous custom
    // colour.
    if (index != kCustomIndex) return;
    if (const auto chosen = CurrentDialogs().ChooseColor(ToQColor(custom_)))
        SetCustom(FromQColor(*chosen));
}

void TColorComboBox::SetCustom(TColor color) {
    custom_ = color;
    setItemIcon(kCustomIndex, Swatch(color));
    setItemData(kCustomIndex, QVariant::fromValue<uint>(color));
}

}  // namespace fw
