/*
 * Paints a miniature panel in light or dark greys, or half and half for System. The static paint
 * does the drawing both for the widget's own paintEvent and for callers that bring their own
 * painter. It clips to the rounded outline and hands one or two areas to paintHalf, which fills
 * the background and draws three bars.
 */
#include "ui/settings/AppearanceSwatch.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor grey(double white) {
    return QColor::fromRgbF(float(white), float(white), float(white));
}

void paintHalf(QPainter& painter, const QRectF& area, bool dark) {
    painter.save();
    // A half's bars end at its own edge, not in the other half.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, grey(dark ? 0.12 : 0.95));
    const double left = area.left() + 10;
    double top = area.top() + 10;
    // Each call moves `top` down by the bar's height plus 5: in an area that starts at 0 the bars
    // begin at 10, 33 and 43.
    const auto bar = [&](double width, double height, double radius, const QColor& colour) {
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(left, top, width, height), radius, radius);
        top += height + 5;
    };
    painter.setPen(Qt::NoPen);
    bar(area.width() - 20, 18, 3, dark ? grey(0.25) : QColor(Qt::white));
    QColor orange(255, 149, 0);
    orange.setAlphaF(0.8f);
    bar(40, 5, 2, orange);
    // In a System half, 60 wide at full size, this bar would run from 10 to 70; the clip cuts it
    // at 60.
    bar(60, 5, 2, grey(dark ? 0.35 : 0.8));
    painter.restore();
}

}  // namespace

AppearanceSwatch::AppearanceSwatch(AppAppearance kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setFixedSize(120, 78);
}

void AppearanceSwatch::paint(QPainter& painter, AppAppearance kind, const QRectF& bounds) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(bounds, 10, 10);
    painter.setClipPath(clip);
    switch (kind) {
        case AppAppearance::light:
            paintHalf(painter, bounds, false);
            break;
        case AppAppearance::dark:
            paintHalf(painter, bounds, true);
            break;
        case AppAppearance::system: {
            QRectF left = bounds;
            left.setWidth(bounds.width() / 2);
            paintHalf(painter, left, false);
            paintHalf(painter, left.translated(left.width(), 0), true);
            break;
        }
    }
    painter.restore();
}

void AppearanceSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, kind_, QRectF(rect()));
}
