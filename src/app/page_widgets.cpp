/*
 * Each builder creates a widget owned by the given parent, places it at the given geometry and
 * returns it. The parent's destruction frees the widget, and the returned pointer serves only as a
 * handle.
 */
#include "app/page_widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fw {

QPushButton* MakeButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap picture,
                        QRect geometry) {
    // The icon comes from the parent's current style, so the picture matches whichever style the
    // window uses.
    auto* button = new QPushButton(parent->style()->standardIcon(picture), caption, parent);
    button->setGeometry(geometry);
    // A fixed 16-pixel icon keeps the picture the same size on every button, whatever the style's
    // default icon size.
    button->setIconSize(QSize(16, 16));
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QGroupBox* MakeGroupBox(QWidget* parent, const QString& title, QRect geometry) {
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(geometry);
    return box;
}

QWidget* MakePanel(QWidget* parent, const QColor& color, QRect geometry) {
    auto* panel = new QWidget(parent);
    panel->setGeometry(geometry);
    // Without auto-fill the palette's Window colour is never painted, and the panel would show its
    // parent's background instead.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    return panel;
}

QComboBox* MakeDropDownList(QWidget* parent, const QStringList& items, int selected,
                            QRect geometry) {
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    // Items are added before the selection is set, so `selected` refers to entries that already
    // exist.
    box->addItems(items);
    box->setCurrentIndex(selected);
    box->setGeometry(geometry);
    return box;
}

}  // namespace fw
