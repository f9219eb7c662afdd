/*
 * Strokes a rounded ring inside a shape. A pen straddles its path, so the path is inset by half
 * the width, 1.25, to keep the stroke within.
 */
#include "ui/kit/FocusRing.h"

#include <QPainter>

namespace FocusRing {

void paint(QPainter& painter, const QRectF& shape, double radius, const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, kWidth));
    const double inset = kWidth / 2;
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), radius - inset,
                            radius - inset);
    painter.restore();
}

}  // namespace FocusRing
