#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The mark of the control that has the keyboard focus: a ring of `kWidth` in the full accent
// colour, drawn just inside `shape` with corners of `radius`, so it stands apart from a chosen
// control's fainter, thinner outline.
namespace FocusRing {

inline constexpr double kWidth = 2.5;

void paint(QPainter& painter, const QRectF& shape, double radius, const QColor& accent);

}  // namespace FocusRing
