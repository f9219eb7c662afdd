#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;

// The application's mark: three bars of different lengths on a rounded tile, near-black in the
// light look and white in the dark one. The brand mark of the windows animates it; the window
// and taskbar icon is it at rest, full.
namespace BrandArt {

struct Bar {
    QColor colour;
    double fraction;  // of the track, when full
};
const QList<Bar>& bars();

// The bar geometry for a mark of side `s`.
inline double barHeight(double s) {
    return 0.11 * s;
}
inline double trackWidth(double s) {
    return 0.62 * s;
}

// Draws the tile and bars into `tile` (a square); `fills` gives each bar's filled width in the
// tile's units (clamped to the track).
void paint(QPainter& painter, const QRectF& tile, bool lightLook, const double fills[3]);

// The application's icon at one size: the mark full, on its dark tile (which reads on light and
// dark panels alike), on a transparent square.
QImage iconImage(int side);
// The icon of every window: `iconImage` at the sizes desktops ask for.
QIcon appIcon();

}  // namespace BrandArt
