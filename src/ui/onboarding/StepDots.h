#pragma once

#include <QList>
#include <QWidget>

// The welcome window's step dots: a capsule per step, the current one wide and in the accent
// colour. A change of step stretches and shrinks them on the welcome spring.
class StepDots : public QWidget {
    Q_OBJECT
public:
    StepDots(int count, QWidget* parent = nullptr);

    void setCurrent(int index);
    int current() const { return current_; }
    // Where each dot's width is headed: 18 for the current one, 7 for the others.
    QList<double> targetWidths() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int current_ = 0;
    QList<double> widths_;
};
