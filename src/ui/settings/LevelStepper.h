#pragma once

#include <QDoubleSpinBox>

// A percent stepper whose value may carry a fraction (an imported 82.7) but is shown truncated
// toward zero, as every other view shows a level ("82%"); a plain spin box would round it.
class LevelStepper : public QDoubleSpinBox {
    Q_OBJECT
public:
    LevelStepper(double minimum, double maximum, double step, QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
};
