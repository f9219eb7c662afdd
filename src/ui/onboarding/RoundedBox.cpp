/*
 * Paints a rounded background behind its child widgets, asking a stored function for the colour at
 * each paint.
 */
#include "ui/onboarding/RoundedBox.h"

#include <QPainter>

RoundedBox::Fill RoundedBox::faint(double opacity) {
    // The opacity is captured by value, because the box keeps this function long after faint() has
    // returned.
    return [opacity](const QPalette& palette) {
        QColor color = palette.color(QPalette::WindowText);
        color.setAlphaF(float(opacity));
        return color;
    };
}

RoundedBox::RoundedBox(double radius, Fill fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)) {}

void RoundedBox::setFill(Fill fill) {
    fill_ = std::move(fill);
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // `fill_` must hold a function; it is called unchecked.
    painter.setBrush(fill_(palette()));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}
