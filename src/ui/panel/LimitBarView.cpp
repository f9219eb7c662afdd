/*
 * Paints a pill-shaped track in a faint tint of the text colour and a fill over it. The share is
 * set at construction and has no setter, so a new value needs a new widget.
 */
#include "ui/panel/LimitBarView.h"

#include "ui/kit/KitColors.h"

#include <QPainter>

#include <cmath>

LimitBarView::LimitBarView(double percent, QWidget* parent) : QWidget(parent), percent_(percent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
}

void LimitBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    QColor trackColor = palette().color(QPalette::WindowText);
    trackColor.setAlphaF(0.12f);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);
    // A share that is not a number draws as an empty bar.
    const double share = std::isfinite(percent_) ? std::clamp(percent_, 0.0, 100.0) / 100 : 0;
    // Zero draws no fill at all. Above it the fill is at least as wide as it is high, to keep its
    // ends round: 1 % of 200 would be 2 but is drawn 6 wide.
    if (share > 0) {
        QRectF fill = track;
        fill.setWidth(qMax(track.height(), track.width() * share));
        painter.setBrush(KitColors::usageColor(percent_));
        painter.drawRoundedRect(fill, radius, radius);
    }
}
