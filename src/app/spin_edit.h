#pragma once
// An integer spin edit whose text is what counts: the window's handlers read Text(), not Value().
//
// The arrow buttons, the up and down keys and the mouse wheel step the value by Step(); typing
// accepts only digits and a minus sign (anything else is refused with a beep). When typed text
// reads as an integer, the value becomes it clamped to the range, and the change handler runs if
// that differs from the old value; the text is left as typed. SetValue clamps, rewrites the text
// and always runs the change handler. A range whose bounds are equal means no range. The text at
// start is the design value, which may lie outside the range ("0" for the output sizes).

#include <QAbstractSpinBox>
#include <QLineEdit>

#include <functional>
#include <optional>

namespace fw {

class TSpinEdit : public QAbstractSpinBox {
public:
    TSpinEdit(QWidget* parent, int value, int minValue, int maxValue, int step);

    int Value() const { return value_; }
    void SetValue(int value);
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    int Step() const { return step_; }
    QString Text() const;
    // Replaces the text as if typed (only text that passes the typing filter is taken).
    void SetText(const QString& text);

    std::function<void()> OnChange;
    // The text field, where the user types.
    QLineEdit* Editor() const { return lineEdit(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int Clamp(int value) const;
    void TextEdited(const QString& text);
    void RunChange();

    int value_;
    int min_;
    int max_;
    int step_;
    bool rewriting_ = false;
};

// Reads text as a decimal integer (an optional minus sign and digits, nothing else); nothing when
// it does not convert or does not fit in an int.
std::optional<int> TextToInt(const QString& text);

// The size an output-size field's text asks for. Text that is not an integer keeps `current`; a
// number outside the field's range is held to it, so typed digits ("0", "1" on the way to "150",
// "99999") never give the source control (and with it every recorded frame) a size the field
// does not allow.
int SizeFromField(const TSpinEdit& field, int current);

}  // namespace fw
