#include "ui/settings/SettingsColors.h"

#include "ui/kit/KitColors.h"

#include <QWidget>

namespace SettingsColors {

bool isDark(const QWidget& widget) {
    return KitColors::isDark(widget.palette());
}

QColor accent(const QWidget& widget) {
    return widget.palette().color(QPalette::Highlight);
}

QColor primaryText(const QWidget& widget) {
    return widget.palette().color(QPalette::WindowText);
}

QColor secondary(const QWidget& widget) {
    // The palette's secondary text, which our looks make readable on their grounds.
    return widget.palette().color(QPalette::PlaceholderText);
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}  // namespace SettingsColors
