/*
 * Draws a short text centred on a rounded shape and reports sizes that let a layout squeeze it.
 * Measuring, cutting and painting all use the same font and padding from the look, so the cut seen
 * on screen is the cut that the tooltip check tests. Changing the text or look asks for both a new
 * layout and a repaint.
 */
#include "ui/panel/Badge.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/ToolTipText.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

Badge::Badge(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    // Never wider than its text, narrower when the card runs short of room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Hides QWidget's own font(), so a font set on the widget has no effect on what is measured or
// drawn here.
QFont Badge::font() const {
    return KitFont::font(look_.pixels,
                         look_.semibold ? KitFont::Weight::semibold : KitFont::Weight::medium);
}

void Badge::setText(const QString& text) {
    if (text != text_) {
        text_ = text;
        updateGeometry();
        update();
    }
}

void Badge::setLook(const Look& look) {
    look_ = look;
    updateGeometry();
    update();
}

QSize Badge::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text_) + look_.padding.left() +
                          look_.padding.right())),
            int(std::ceil(metrics.height() + look_.padding.top() + look_.padding.bottom()))};
}

QSize Badge::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    const QSize natural = sizeHint();
    // Room for three ellipses plus padding, but never more than the natural width: with 34.2
    // needed and a natural width of 20, the minimum stays 20.
    const double least =
        metrics.horizontalAdvance(QChar(0x2026)) * 3 + look_.padding.left() + look_.padding.right();
    return {std::min(natural.width(), int(std::ceil(least))), natural.height()};
}

QString Badge::shownText() const {
    const QRectF words = QRectF(rect()).marginsRemoved(look_.padding);
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, words.width());
}

bool Badge::event(QEvent* event) {
    // Only a cut text is handled here; a text that fits falls through to QWidget's usual tooltip
    // handling.
    if (event->type() == QEvent::ToolTip && shownText() != text_) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(text_), this);
        return true;
    }
    return QWidget::event(event);
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline, which straddles the path, inside the
    // widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A widget 17 high gives a shape 16 high and a capsule radius of 8; a radius of 0 is kept and
    // gives square corners.
    const double radius = look_.radius < 0 ? shape.height() / 2 : look_.radius;
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, look_.fill.resolve(*this));
    if (look_.stroke) {
        painter.setPen(QPen(look_.stroke->resolve(*this), 1));
        painter.drawPath(path);
    }
    painter.setFont(font());
    painter.setPen(look_.text.resolve(*this));
    painter.drawText(QRectF(rect()).marginsRemoved(look_.padding), Qt::AlignCenter, shownText());
}
