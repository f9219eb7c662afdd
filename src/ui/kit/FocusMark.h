#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QPalette;

// The mark of the control that has the keyboard focus, the same on every control of the windows:
// a ring in the accent just inside the control's shape, and inside it a thin white ring (black
// in the dark look). One of the two stands out wherever the control is: on a plain ground, over
// a chosen control's outline, on a control filled with the accent.
namespace FocusMark {

inline constexpr double kRing = 2;
inline constexpr double kHalo = 1.5;
// How far the mark reaches into the shape.
inline constexpr double kDepth = kRing + kHalo;

// The accent of the mark: the palette's highlight, lightened in a dark look until it stands out
// from every ground of the look by more than 3:1 (the guidelines' level for a mark).
QColor color(const QPalette& palette);

void paint(QPainter& painter, const QRectF& shape, double radius, const QPalette& palette);

// The panel's form, for its tiles and symbols, which are never filled with the accent: the
// accent ring alone, a little wider (`kRingAlone`), just inside `shape`.
inline constexpr double kRingAlone = 2.5;
void paintRing(QPainter& painter, const QRectF& shape, double radius, const QPalette& palette);

}  // namespace FocusMark
