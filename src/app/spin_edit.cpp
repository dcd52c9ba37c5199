/*
 * Implements the spin edit and the text readers around it. Typed text reaches TextEdited through
 * textChanged, is parsed by TextToInt and clamped, and runs OnChange only when the stored value
 * changes. SetValue raises rewriting_ around its own text update, so that text is not parsed a
 * second time. validate filters characters only; whether the text is a number is left to
 * TextToInt.
 */
#include "app/spin_edit.h"

#include "app/guard.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <climits>

namespace fw {

std::optional<int> TextToInt(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits are allowed, and a minus only in first place: "-12" passes, "1-2"
        // fails. toInt still refuses "-" alone and values that overflow.
        if (!(c.isDigit() && c.unicode() < 128) && !(c == '-' && i == 0)) return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

TSpinEdit::TSpinEdit(QWidget* parent, int value, int minValue, int maxValue, int step)
    : QAbstractSpinBox(parent), value_(value), min_(minValue), max_(maxValue), step_(step) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
    rewriting_ = true;
    lineEdit()->setText(QString::number(value));
    rewriting_ = false;
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::TextEdited);
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

void TSpinEdit::SetText(const QString& text) {
    QString input = text;
    int pos = 0;
    if (validate(input, pos) == QValidator::Invalid) return;
    lineEdit()->setText(text);
}

int TSpinEdit::Clamp(int value) const {
    if (min_ == max_) return value;
    return std::clamp(value, min_, max_);
}

void TSpinEdit::SetValue(int value) {
    value_ = Clamp(value);
    rewriting_ = true;
    lineEdit()->setText(QString::number(value_));
    rewriting_ = false;
    RunChange();
}

void TSpinEdit::TextEdited(const QString& text) {
    if (rewriting_) return;
    const auto typed = TextToInt(text);
    if (!typed) return;
    const int clamped = Clamp(*typed);
    // With a minimum of 1 and a value of 1, typing "0" clamps to 1: nothing changed, so no handler
    // runs.
    if (clamped == value_) return;
    value_ = clamped;
    RunChange();
}

void TSpinEdit::RunChange() {
    if (OnChange) OnChange();
}

void TSpinEdit::stepBy(int steps) {
    // The sum is computed in long long, so value plus steps times step cannot overflow before the
    // clamp to int.
    const long long next = static_cast<long long>(value_) + static_cast<long long>(steps) * step_;
    SetValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
    for (const QChar c : input) {
        // A minus may stand anywhere here: "1-2" is allowed as text, but TextToInt refuses it and
        // the value stays.
        if (!(c.isDigit() && c.unicode() < 128) && c != '-') {
            QApplication::beep();
            return QValidator::Invalid;
        }
    }
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

int SizeFromField(const TSpinEdit& field, int current) {
    const auto typed = TextToInt(field.Text());
    if (!typed) return current;
    if (field.MinValue() == field.MaxValue()) return std::max(0, *typed);
    return std::clamp(*typed, field.MinValue(), field.MaxValue());
}

}  // namespace fw
