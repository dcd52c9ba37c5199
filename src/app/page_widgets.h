#pragma once
// Small builders for the controls of the conversion pages: every control is placed at the size and
// place the window was designed with.

#include <QPushButton>
#include <QRect>
#include <QStyle>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;

namespace fw {

// A button with a picture left of its caption, 31 pixels high.
QPushButton* MakeButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap picture,
                        QRect geometry);
QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry);
QGroupBox* MakeGroupBox(QWidget* parent, const QString& title, QRect geometry);
// A plain panel filled with one colour.
QWidget* MakePanel(QWidget* parent, const QColor& color, QRect geometry);
// A fixed drop-down list with the given items and selection.
QComboBox* MakeDropDownList(QWidget* parent, const QStringList& items, int selected,
                            QRect geometry);

// The shared layout of the three conversion pages.
namespace page_layout {
constexpr int kButtonHeight = 31;
constexpr int kColumnLeft = 465;
constexpr int kColumnWidth = 188;
constexpr QRect kOpenButton{kColumnLeft, 16, kColumnWidth, kButtonHeight};
constexpr QRect kCloseButton{kColumnLeft, 56, kColumnWidth, kButtonHeight};
constexpr QRect kSettingsGroup{kColumnLeft, 97, kColumnWidth, 232};
constexpr QRect kPreviewButton{kColumnLeft, 340, kColumnWidth, kButtonHeight};
constexpr QRect kSaveButton{kColumnLeft, 379, kColumnWidth, kButtonHeight};
constexpr QRect kBlackPanel{8, 19, 425, 318};
constexpr QRect kTrackBar{8, 344, 425, 20};
constexpr int kBottomRowTop = 372;
constexpr int kRecordButtonWidth = 168;

// Rows of the settings group (label left, field, unit right).
constexpr int kLabelLeft = 8;
constexpr int kFieldLeft = 84;
constexpr int kFieldWidth = 64;
constexpr int kUnitLeft = 152;
constexpr int kRowHeight = 22;
constexpr int kWideLeft = 8;
constexpr int kWideWidth = 172;
}  // namespace page_layout

}  // namespace fw
