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
    return isDark(widget) ? QColor(152, 152, 157) : QColor(128, 128, 133);
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}  // namespace SettingsColors
