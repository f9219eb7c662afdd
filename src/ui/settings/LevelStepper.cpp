#include "ui/settings/LevelStepper.h"

#include <QLineEdit>

#include <cmath>

LevelStepper::LevelStepper(double minimum, double maximum, double step, QWidget* parent)
    : QDoubleSpinBox(parent) {
    // Enough decimals that a stored fraction is kept as it is, not rounded on display.
    setDecimals(6);
    setRange(minimum, maximum);
    setSingleStep(step);
    setSuffix(QStringLiteral("%"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only the arrows change it: typed text would bypass the steps.
    lineEdit()->setReadOnly(true);
    setKeyboardTracking(false);
}

QString LevelStepper::textFromValue(double value) const {
    return QString::number(static_cast<qint64>(std::trunc(value)));
}
