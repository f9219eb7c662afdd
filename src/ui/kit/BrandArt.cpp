/*
 * Draws the mark with QPainter at whatever size is asked and renders it into icon bitmaps. Lengths
 * derive from the tile's width, so one routine serves small and large marks. For an icon,
 * `appIcon` calls `iconImage` once per size, which works out the full bar widths and hands them to
 * `paint`. Fills travel as widths rather than fractions, so a caller multiplies by `trackWidth` of
 * the same tile first.
 */
#include "ui/kit/BrandArt.h"

#include "ui/kit/KitColors.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace BrandArt {

const QList<Bar>& bars() {
    static const QList<Bar> list{{KitColors::rgbF(0.91, 0.51, 0.31), 0.78},
                                 {KitColors::rgbF(0.36, 0.55, 0.94), 0.45},
                                 {KitColors::rgbF(0.55, 0.58, 1.0), 0.22}};
    return list;
}

// `fills` must hold three values, in the order of `bars()`. Only the tile's width sets the scale;
// its height is not read.
void paint(QPainter& painter, const QRectF& tile, bool lightLook, const double fills[3]) {
    const double s = tile.width();
    const double radius = 0.225 * s;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(tile.topLeft());
    const QRectF square(0, 0, s, s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lightLook ? KitColors::rgbF(0.08, 0.09, 0.11) : QColor(Qt::white));
    painter.drawRoundedRect(square, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(lightLook ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 15), 1));
    // Half a pixel inwards, the one-unit pen stays wholly inside the tile, and the radius shrinks
    // equally so both curves run parallel.
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const double height = barHeight(s);
    const double track = trackWidth(s);
    const double gap = 0.105 * s;
    // With s = 100 the bars are 11 high and the gaps 10.5, so the column is 54 and starts at 23;
    // the 62 wide track starts at 19.
    const double column = 3 * height + 2 * gap;
    const double left = (s - track) / 2;
    double top = (s - column) / 2;
    const QColor trackColour =
        lightLook ? KitColors::rgbF(0.16, 0.18, 0.21) : KitColors::rgbF(0.93, 0.93, 0.95);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const QRectF frame(left, top, track, height);
        painter.setBrush(trackColour);
        painter.drawRoundedRect(frame, height / 2, height / 2);
        painter.setBrush(bars()[i].colour);
        const QRectF fillRect(left, top, std::clamp(fills[i], 0.0, track), height);
        painter.drawRoundedRect(fillRect, height / 2, height / 2);
        top += height + gap;
    }
    painter.restore();
}

QImage iconImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A little room at the edge, as desktop icons keep.
    const double margin = side >= 32 ? side / 16.0 : 0;
    // At side 64 the margin is 4 and the tile 56 wide; below 32 the tile fills the whole image.
    const QRectF tile(margin, margin, side - 2 * margin, side - 2 * margin);
    const double track = trackWidth(tile.width());
    // The fractions apply to the inset tile's track, not the image's, so the bars keep their
    // proportions inside the margin.
    const double fills[3] = {bars()[0].fraction * track, bars()[1].fraction * track,
                             bars()[2].fraction * track};
    paint(painter, tile, true, fills);
    return image;
}

QIcon appIcon() {
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(iconImage(side)));
    }
    return icon;
}

}  // namespace BrandArt
