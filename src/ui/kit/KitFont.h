#pragma once

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class QPainter;

// Text sizes in the panel and the label are given in fractional pixels (a Qt logical pixel is
// the unit of every measure here). Qt takes fractional sizes only in points, so this converts
// for the screen's logical DPI; "system font" is the application's default family.
namespace KitFont {

enum class Weight { regular, medium, semibold, bold };

// The application's font at `pixels` logical pixels in `weight`; `tracking` is added between
// letters, in pixels.
QFont font(double pixels, Weight weight = Weight::regular, double tracking = 0);

// Qt 6.4 cannot switch on a font's tabular figures, so monospaced digits are set by hand: each
// digit takes the advance of the widest digit and is centred in it. Other characters keep their
// own advance.
double monoDigitWidth(const QFont& font, const QString& text);
// The outline of `text` with monospaced digits, its baseline starting at `origin`.
QPainterPath monoDigitPath(const QFont& font, const QString& text, QPointF origin = {});
// Draws `text` with monospaced digits at `origin` (baseline) with the painter's pen colour.
void drawMonoDigits(QPainter& painter, const QFont& font, const QString& text, QPointF origin);

}  // namespace KitFont
