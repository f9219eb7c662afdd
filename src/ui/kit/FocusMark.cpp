#include "ui/kit/FocusMark.h"

#include "ui/kit/KitColors.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace FocusMark {

namespace {

// 3:1 is the guidelines' level; the dark grounds of controls and cards are a little lighter
// than the hardest one, so the mark keeps some room above it.
constexpr double kDarkContrast = 4;

}  // namespace

QColor color(const QPalette& palette) {
    const QColor accent = palette.color(QPalette::Highlight);
    if (!KitColors::isDark(palette)) {
        return accent;
    }
    return KitColors::readableOn(accent, KitColors::hardestGround.dark, kDarkContrast);
}

void paint(QPainter& painter, const QRectF& shape, double radius, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const auto ring = [&](double inset, double width, const QColor& colour) {
        painter.setPen(QPen(colour, width));
        const double r = std::max(0.0, radius - inset);
        painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), r, r);
    };
    ring(kRing / 2, kRing, color(palette));
    // White or black: on a control filled with the accent the ring vanishes and this shows.
    ring(kRing + kHalo / 2, kHalo, KitColors::isDark(palette) ? Qt::black : Qt::white);
    painter.restore();
}

void paintRing(QPainter& painter, const QRectF& shape, double radius, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(palette), kRingAlone));
    const double inset = kRingAlone / 2;
    const double r = std::max(0.0, radius - inset);
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), r, r);
    painter.restore();
}

}  // namespace FocusMark
