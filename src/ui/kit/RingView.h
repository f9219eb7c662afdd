#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// A percent ring: a faint full-circle track and an arc from twelve o'clock, clockwise, red from
// 90 %, orange from 70 %, blue below; optionally the whole percent in the middle.
class RingView : public QWidget {
    Q_OBJECT
public:
    RingView(double percent, double lineWidth, bool showLabel, QWidget* parent = nullptr);

    double percent() const { return percent_; }
    void setPercent(double percent);

    QSize sizeHint() const override;

    // The share of the circle the arc covers: the percent over 100, clamped to 0…1; 0 for a
    // value that is not a number.
    static double fillFraction(double percent);
    // "42%"; "–%" for a value with no whole number.
    static QString labelText(double percent);
    // The label's size in pixels before shrinking to fit: line width × 2.2.
    static double labelPixels(double lineWidth) { return lineWidth * 2.2; }

    // Draws the ring into `bounds` (its largest centred square, inset by half the line width).
    static void paint(QPainter& painter, const QRectF& bounds, double percent, double lineWidth,
                      bool showLabel, const QColor& track, const QColor& labelColor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_;
    double lineWidth_;
    bool showLabel_;
};

// Strokes an arc of `fraction` (0…1, clamped) of the circle inscribed in `square`, from twelve
// o'clock clockwise, with round caps. Nothing for a fraction of 0. Qt draws a negative span
// backwards and wraps one past a full turn, so callers never pass raw shares.
void strokeRingArc(QPainter& painter, const QRectF& square, double fraction, const QColor& color,
                   double lineWidth);
// Strokes the full circle inscribed in `square` with butt caps.
void strokeRingTrack(QPainter& painter, const QRectF& square, const QColor& color,
                     double lineWidth);
