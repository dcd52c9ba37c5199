#pragma once
// The transparent-colour chooser: 42 entries, each a swatch and a name. First "Custom..." (picking
// it opens the colour dialog; on OK it stands for the colour chosen, before that for black), then
// the 16 standard colours, then the 25 system colours (scroll bar .. info background). The value
// is the colour as the platform's colour type holds it: 0x00BBGGRR, or the system-colour code.

#include "platform/colors.h"

#include <QComboBox>

#include <vector>

namespace fw {

class TColorComboBox : public QComboBox {
public:
    explicit TColorComboBox(QWidget* parent);

    // The colour the selected entry stands for.
    TColor SelectedColor() const;
    // Selects the entry of a listed colour; an unlisted one becomes the custom colour.
    void SelectColor(TColor color);
    TColor CustomColor() const { return custom_; }

    // Every listed colour in entry order, the custom entry first (as it stands now).
    std::vector<TColor> EntryColors() const;

    static constexpr int kCustomIndex = 0;

private:
    void EntryActivated(int index);
    void SetCustom(TColor color);

    TColor custom_ = clBlack;
};

// "clBtnFace" shows as "Btn Face": the platform name without its "cl" prefix, a blank before each
// further capital letter.
QString ColorDisplayName(TColor color);

}  // namespace fw
