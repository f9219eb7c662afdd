#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// The styling every panel card wears: a soft shadow, the card fill with circular corners and a
// thin border inside its edge. Call `paintBehind` before the card's content and `paintAbove`
// after it; with `on` false both draw nothing.
namespace PanelCard {

void paintBehind(QPainter& painter, const QRectF& rect, double radius, bool darkLook,
                 bool on = true);
void paintAbove(QPainter& painter, const QRectF& rect, double radius, bool darkLook,
                bool on = true);

// A rounded rectangle's blurred shadow in `color` (its alpha included) spread by `blur` pixels,
// moved by `offset`. Drawn from a cached nine-slice image, so a shadow costs a few image draws
// and never a graphics effect.
void paintShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                 double blur, QPointF offset);

// A soft glow around a ring: the circle inscribed in `square`, stroked `lineWidth` wide,
// blurred by `blur` pixels and coloured `color` (its alpha included). Drawn behind the ring from
// a cached image.
void paintRingGlow(QPainter& painter, const QRectF& square, double lineWidth, const QColor& color,
                   double blur);
QImage ringGlowSource(double diameter, double lineWidth, double blur, const QColor& color,
                      double devicePixelRatio);

// The nine-slice source for a shadow (for tests and the cache): a rounded square of side
// 2 × (radius + 2 × blur) + 1 blurred by `blur`.
QImage shadowSource(double radius, double blur, const QColor& color, double devicePixelRatio);

// How many shadow sources have been made so far (each distinct shape once).
int shadowSourcesMade();

}  // namespace PanelCard
