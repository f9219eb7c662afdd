#pragma once

#include "model/LimitBar.h"

#include <QColor>
#include <QWidget>

// One limit of the provider card: its words and amount, a thin bar and the reset caption. The row
// draws all three itself and is a single element for a screen reader.
class LimitBarRow : public QWidget {
    Q_OBJECT
public:
    explicit LimitBarRow(QWidget* parent = nullptr);

    // `resetText` is the store's countdown wording for the bar's reset (ignored without one).
    void setBar(const LimitBar& bar, const QColor& tint, bool showsLeft, const QString& resetText);

    const LimitBar& bar() const { return bar_; }
    QString amountText() const;
    // "Reset · full limit", the countdown, or empty.
    QString caption() const;
    // The fill's width on a track `trackWidth` wide: the shown share of it, never below 3 so that
    // a limit at 0 % still shows; a share that is not a number gets the least.
    static double fillWidth(double percent, bool showsLeft, double trackWidth);
    QColor fillColor() const;
    // Draws the row faded to `opacity` (stale numbers): the bar fully, the words only as far as
    // they still read.
    void setFade(double opacity);
    double fade() const { return fade_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LimitBar bar_;
    QColor tint_;
    bool showsLeft_ = false;
    QString resetText_;
    double fade_ = 1;
};
