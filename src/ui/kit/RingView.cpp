/*
 * Paints a percentage as a ring, with the static paint() doing the work so that other code can
 * draw a ring without a widget. The widget keeps the raw percent and hands it over with its
 * colours at each paint. The track goes down first, the arc over it and the label last. Clamping
 * happens on the way to the arc, so the stored value, the colour choice and the label all work
 * from the unclamped percent.
 */
#include "ui/kit/RingView.h"

#include "model/LimitBar.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

RingView::RingView(double percent, double lineWidth, bool showLabel, QWidget* parent)
    : QWidget(parent), percent_(percent), lineWidth_(lineWidth), showLabel_(showLabel) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void RingView::setPercent(double percent) {
    percent_ = percent;
    update();
}

QSize RingView::sizeHint() const {
    return QSize(64, 64);
}

double RingView::fillFraction(double percent) {
    // Written as a negated comparison because each comparison with NaN is false; `percent <= 0`
    // would let NaN through.
    if (!(percent > 0)) {
        return 0;  // also NaN
    }
    return std::min(percent, 100.0) / 100.0;
}

QString RingView::labelText(double percent) {
    const std::optional<qint64> whole = LimitBar::wholePercent(percent);
    return whole ? QString::number(*whole) + QLatin1Char('%') : QStringLiteral("–%");
}

void strokeRingTrack(QPainter& painter, const QRectF& square, const QColor& color,
                     double lineWidth) {
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square);
}

// Angles start at 90 degrees, twelve o'clock, and the span is negative to run clockwise: a
// fraction of 0.25 becomes -1440 sixteenths, a quarter turn. The fraction is checked again here
// because this function is also open to callers that skip fillFraction(). An infinite fraction
// counts as 0, not as a full circle.
void strokeRingArc(QPainter& painter, const QRectF& square, double fraction, const QColor& color,
                   double lineWidth) {
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (share <= 0) {
        return;
    }
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A full turn is drawn as a closed ellipse, which has no ends and so no caps meeting at the
    // top.
    if (share >= 1) {
        painter.drawEllipse(square);
        return;
    }
    // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    painter.drawArc(square, 90 * 16, -int(std::lround(share * 360 * 16)));
}

void RingView::paint(QPainter& painter, const QRectF& bounds, double percent, double lineWidth,
                     bool showLabel, const QColor& track, const QColor& labelColor) {
    const double side = std::min(bounds.width(), bounds.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(bounds.center());
    // A pen paints half its width on either side of the path, so the inset keeps the stroke inside
    // the square: with a side of 64 and a line of 10 the circle is 54 wide and its outer edge
    // touches the square.
    const QRectF circle =
        square.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    strokeRingTrack(painter, circle, track, lineWidth);
    strokeRingArc(painter, circle, fillFraction(percent), KitColors::usageColor(percent),
                  lineWidth);
    if (showLabel) {
        const QString text = labelText(percent);
        QFont font = KitFont::font(labelPixels(lineWidth), KitFont::Weight::semibold);
        // Leaves half a line width free on both sides within the hole: a circle 54 wide with a
        // line of 10 gives 34. The floor of 1 keeps the room positive when the line is thick for
        // the ring.
        const double room = std::max(1.0, circle.width() - lineWidth * 2);
        double width = KitFont::monoDigitWidth(font, text);
        if (width > room) {
            // Shrinks to at most half its size, as the ring's label may.
            const double factor = std::max(0.5, room / width);
            // With room for 34, a label 50 wide is scaled by 0.68; one 80 wide stops at 0.5 and
            // may still run over the room. The width is measured again because the centring below
            // needs the new one.
            font = KitFont::font(labelPixels(lineWidth) * factor, KitFont::Weight::semibold);
            width = KitFont::monoDigitWidth(font, text);
        }
        const QFontMetricsF metrics(font);
        // The origin is on the baseline: half of ascent minus descent below the centre puts the
        // text's middle on it.
        const QPointF origin(circle.center().x() - width / 2,
                             circle.center().y() + (metrics.ascent() - metrics.descent()) / 2);
        painter.setPen(labelColor);
        KitFont::drawMonoDigits(painter, font, text, origin);
    }
    painter.restore();
}

void RingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor track = KitColors::textSecondary.resolve(*this);
    track.setAlphaF(0.25f);
    paint(painter, QRectF(rect()), percent_, lineWidth_, showLabel_, track,
          KitColors::textPrimary.resolve(*this));
}
