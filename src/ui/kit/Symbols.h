#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The small pictograms of the panel and the tools' fallback icons, drawn by our own outlines
// (no icon theme, which differs from desktop to desktop), in one colour, at any size. Names are
// the ones the views use ("gearshape", "arrow.clockwise", …).
namespace Symbols {

// Every name that draws something.
QStringList names();
bool has(const QString& name);

// Draws the symbol in the largest centred square of `bounds`; an unknown name draws nothing
// and returns false.
bool draw(QPainter& painter, const QString& name, const QRectF& bounds, const QColor& color);
// The symbol on a transparent square of `pixels` × `pixels` device pixels.
QImage image(const QString& name, int pixels, const QColor& color, double devicePixelRatio = 1);

}  // namespace Symbols
