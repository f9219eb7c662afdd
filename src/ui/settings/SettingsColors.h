#pragma once

#include <QColor>

class QWidget;

// The settings window's colours, taken from the widget's palette at each paint, so the window
// follows the light or dark look it was given: the accent is the palette's highlight, the
// secondary colour its secondary (placeholder) text.
namespace SettingsColors {

bool isDark(const QWidget& widget);
QColor accent(const QWidget& widget);
QColor primaryText(const QWidget& widget);
QColor secondary(const QWidget& widget);
// `color` at `opacity` (0…1) of its own alpha.
QColor withOpacity(QColor color, double opacity);

}  // namespace SettingsColors
