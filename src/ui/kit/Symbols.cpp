/*
 * Maps symbol names to small drawing functions and runs the one asked for, scaled to the caller's
 * rectangle. `draw` looks the name up in `table`, moves and scales the painter so that the grid
 * fits the target square, and calls the entry, which builds paths in grid units and hands them to
 * `strokePath` or `fillPath`. `image` does the same on a fresh transparent bitmap, while `names`
 * and `has` read the same table. The table is the only shared state, and nothing changes it once
 * it is built. Entries may leave pen and brush altered, because `draw` saves and restores the
 * painter around them.
 */
#include "ui/kit/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace Symbols {

namespace {

// Every outline is drawn on a 24 × 24 grid; the painter is scaled to the target square.
constexpr double kGrid = 24;
// Widths are in grid units too and grow with the symbol: in a square 48 wide the scale is 2, so
// this stroke comes out 4 wide.
constexpr double kStroke = 2.0;

using Drawer = std::function<void(QPainter&, const QColor&)>;

// Round caps reach half the width past each end point, so outlines must leave room for them at the
// edge of the grid. The "minus" line from 5 to 19 at width 2.2 covers 3.9 to 20.1.
QPen strokePen(const QColor& color, double width = kStroke) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void strokePath(QPainter& p, const QPainterPath& path, const QColor& color,
                double width = kStroke) {
    p.setPen(strokePen(color, width));
    // Without this a brush left by an earlier `fillPath` would fill the path as well, and Qt fills
    // even an open polyline as if it were closed.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void fillPath(QPainter& p, const QPainterPath& path, const QColor& color) {
    // A pen left by an earlier stroke would otherwise outline the shape and make it larger by half
    // the pen's width.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// A path of an arc around (cx, cy) from `start` degrees, `span` degrees (Qt's direction:
// counter-clockwise positive, 0 at three o'clock).
QPainterPath arc(double cx, double cy, double r, double start, double span) {
    QPainterPath path;
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    // Moves to the start of the arc first; `arcTo` alone would draw a line to it from the path's
    // current position, which is the origin in a new path.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, span);
    return path;
}

// The first point is a move, since a line from an empty path would start at the origin. The path
// stays open, and an empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> corners) {
    QPainterPath path = polyline(corners);
    // Closing gives the first corner a join like the others. Repeating the first point as a last
    // line would leave two caps there when the path is stroked.
    path.closeSubpath();
    return path;
}

// A filled disc with a shape punched out of it.
void filledDiscWith(QPainter& p, const QColor& color, const QPainterPath& cut, bool cutIsStroke) {
    QPainterPath disc = circle(12, 12, 10);
    // A line encloses no area, so subtracting it as it is would not cut a strip. With
    // `cutIsStroke` the line is first turned into the outline of a stroke 2.2 wide; otherwise
    // `cut` must already be a closed shape. The hole is left unpainted, so whatever lies behind
    // the symbol shows through.
    QPainterPath hole = cut;
    if (cutIsStroke) {
        QPainterPathStroker stroker;
        stroker.setWidth(2.2);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        hole = stroker.createStroke(cut);
    }
    fillPath(p, disc.subtracted(hole), color);
}

// Three clockwise arcs, left, top and right, which `arcTo` joins with short straight lines. The
// right arc ends at (18, 18) and the path began at (7, 18), so closing it draws the flat base.
// Changing one box means checking that its neighbours' ends still meet it.
void cloud(QPainter& p, const QColor& color) {
    QPainterPath path;
    path.moveTo(7, 18);
    path.arcTo(QRectF(2.5, 10.5, 8, 8), 270, -180);
    path.arcTo(QRectF(6.5, 5, 10, 10), 160, -150);
    path.arcTo(QRectF(14, 9.5, 8, 8.5), 90, -180);
    path.closeSubpath();
    strokePath(p, path, color, 1.8);
}

// One open line with its bend at the centre of the grid, so it only fits a face centred on (12,
// 12). "clock" strokes it and "clock.fill" punches it out.
QPainterPath clockHands() {
    return polyline({{12, 7}, {12, 12}, {15.5, 14}});
}

const QHash<QString, Drawer>& table() {
    // Built on the first call and kept for the life of the program. The keys are the public names:
    // an entry added here is at once known to `names`, `has` and `draw`. A key must appear once,
    // since a later duplicate would replace the earlier drawing.
    static const QHash<QString, Drawer> drawers{
        {QStringLiteral("arrow.clockwise"),
         [](QPainter& p, const QColor& c) {
             // From 60° the arc runs 300° counter-clockwise and ends at 360°, three o'clock. The
             // 60° left open are at the upper right, where the head goes.
             strokePath(p, arc(12, 12.5, 7.5, 60, 300), c);
             // Head at the open end, pointing along the clockwise turn.
             strokePath(p, polyline({{15.2, 2.6}, {16.9, 7.0}, {12.2, 7.7}}), c);
         }},
        {QStringLiteral("arrow.down.circle.fill"),
         [](QPainter& p, const QColor& c) {
             QPainterPath cut = polyline({{12, 6.5}, {12, 16.5}});
             // `addPath` keeps the head as a separate subpath, so shaft and head become one cut
             // with no line drawn between them.
             cut.addPath(polyline({{8, 12.5}, {12, 16.5}, {16, 12.5}}));
             filledDiscWith(p, c, cut, true);
         }},
        {QStringLiteral("arrow.right.circle.fill"),
         [](QPainter& p, const QColor& c) {
             QPainterPath cut = polyline({{6.5, 12}, {16.5, 12}});
             cut.addPath(polyline({{12.5, 8}, {16.5, 12}, {12.5, 16}}));
             filledDiscWith(p, c, cut, true);
         }},
        {QStringLiteral("arrow.up.right.square"),
         [](QPainter& p, const QColor& c) {
             QPainterPath box;
             box.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
             strokePath(p, box, c, 1.8);
             strokePath(p, polyline({{9, 15}, {15.5, 8.5}}), c, 1.8);
             strokePath(p, polyline({{10, 8.5}, {15.5, 8.5}, {15.5, 14}}), c, 1.8);
         }},
        {QStringLiteral("arrow.up"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, polyline({{12, 20}, {12, 4.5}}), c, 2.4);
             strokePath(p, polyline({{5.5, 11}, {12, 4.5}, {18.5, 11}}), c, 2.4);
         }},
        {QStringLiteral("arrow.up.and.down"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, polyline({{12, 3.5}, {12, 20.5}}), c);
             strokePath(p, polyline({{7.5, 8}, {12, 3.5}, {16.5, 8}}), c);
             strokePath(p, polyline({{7.5, 16}, {12, 20.5}, {16.5, 16}}), c);
         }},
        {QStringLiteral("calendar"),
         [](QPainter& p, const QColor& c) {
             QPainterPath box;
             box.addRoundedRect(QRectF(3.5, 4.5, 17, 16), 3, 3);
             strokePath(p, box, c, 1.8);
             strokePath(p, polyline({{3.5, 9.5}, {20.5, 9.5}}), c, 1.8);
             for (double x : {8.0, 12.0, 16.0}) {
                 for (double y : {13.0, 17.0}) {
                     fillPath(p, circle(x, y, 1.1), c);
                 }
             }
         }},
        {QStringLiteral("chart.line.uptrend.xyaxis"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, polyline({{3.5, 3.5}, {3.5, 20.5}, {20.5, 20.5}}), c, 1.8);
             strokePath(p, polyline({{7, 16}, {11, 11.5}, {14, 14}, {20, 7}}), c, 1.8);
         }},
        {QStringLiteral("circle.dashed"),
         [](QPainter& p, const QColor& c) {
             for (int i = 0; i < 8; ++i) {
                 // Each dash takes 29° of its 45° step: the first runs from 8° to 37° and the next
                 // starts at 53°. The round caps add almost 6° at each end, so of the 16° between
                 // dashes only about 4.5° stay visible; a wider pen would close the gaps.
                 strokePath(p, arc(12, 12, 9, i * 45.0 + 8, 29), c, 1.8);
             }
         }},
        {QStringLiteral("largecircle.fill.circle"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, circle(12, 12, 9.5), c, 1.6);
             fillPath(p, circle(12, 12, 5.5), c);
         }},
        {QStringLiteral("clock"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, circle(12, 12, 9), c, 1.8);
             strokePath(p, clockHands(), c, 1.8);
         }},
        {QStringLiteral("clock.fill"),
         [](QPainter& p, const QColor& c) {
             filledDiscWith(p, c, clockHands(), true);
         }},
        {QStringLiteral("clock.badge.exclamationmark"),
         [](QPainter& p, const QColor& c) {
             // Runs from 100° to 360°, leaving the upper right of the face open for the mark at x
             // = 19. The hands are given separately because this face is centred on (11, 13), not
             // on (12, 12).
             strokePath(p, arc(11, 13, 8, 100, 260), c, 1.8);
             strokePath(p, polyline({{11, 9}, {11, 13}, {14, 15}}), c, 1.8);
             strokePath(p, polyline({{19, 2.5}, {19, 8.5}}), c, 2.2);
             fillPath(p, circle(19, 11.8, 1.3), c);
         }},
        {QStringLiteral("exclamationmark.icloud"),
         [](QPainter& p, const QColor& c) {
             cloud(p, c);
             strokePath(p, polyline({{12.5, 9.5}, {12.5, 13}}), c, 1.8);
             fillPath(p, circle(12.5, 15.6, 1.0), c);
         }},
        {QStringLiteral("exclamationmark.triangle.fill"),
         [](QPainter& p, const QColor& c) {
             const QPainterPath tri = polygon({{12, 2.5}, {22, 20.5}, {2, 20.5}});
             QPainterPathStroker round;
             round.setWidth(2);
             round.setJoinStyle(Qt::RoundJoin);
             // Uniting the triangle with its own stroke, 2 wide, pushes each edge out by 1 and
             // rounds the corners.
             QPainterPath shape = tri.united(round.createStroke(tri));
             QPainterPathStroker bar;
             bar.setWidth(2.2);
             bar.setCapStyle(Qt::RoundCap);
             QPainterPath cut = bar.createStroke(polyline({{12, 8.5}, {12, 13.5}}));
             // The bar's cap ends at 14.6 and the dot begins at 15.7, so the two holes stay apart.
             cut.addPath(circle(12, 17, 1.3));
             fillPath(p, shape.subtracted(cut), c);
         }},
        {QStringLiteral("gearshape"),
         [](QPainter& p, const QColor& c) {
             QPainterPath gear;
             constexpr int teeth = 8;
             for (int i = 0; i < teeth * 4; ++i) {
                 // Each tooth takes four of the 32 points, 11.25° apart: two on the outer radius,
                 // then two on the inner. For the first tooth 0° and 11.25° lie at 10, 22.5° and
                 // 33.75° at 7.8, and 45° starts the next. The divisor is a double because an
                 // integer division would give 0 for every point.
                 const double angle = (i / double(teeth * 4)) * 2 * M_PI;
                 const double r = (i % 4 == 0 || i % 4 == 1) ? 10.0 : 7.8;
                 const QPointF point(12 + r * std::cos(angle), 12 + r * std::sin(angle));
                 if (i == 0) {
                     gear.moveTo(point);
                 } else {
                     gear.lineTo(point);
                 }
             }
             gear.closeSubpath();
             strokePath(p, gear, c, 1.6);
             strokePath(p, circle(12, 12, 3.2), c, 1.6);
         }},
        {QStringLiteral("icloud"),
         [](QPainter& p, const QColor& c) {
             cloud(p, c);
         }},
        {QStringLiteral("info.circle.fill"),
         [](QPainter& p, const QColor& c) {
             QPainterPathStroker bar;
             bar.setWidth(2.4);
             bar.setCapStyle(Qt::RoundCap);
             QPainterPath cut = bar.createStroke(polyline({{12, 11}, {12, 17}}));
             cut.addPath(circle(12, 7.5, 1.4));
             // The bar and the dot are already areas here, so they are subtracted directly instead
             // of going through `filledDiscWith`, which would stroke both at one width.
             fillPath(p, circle(12, 12, 10).subtracted(cut), c);
         }},
        {QStringLiteral("minus"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, polyline({{5, 12}, {19, 12}}), c, 2.2);
         }},
        {QStringLiteral("power"),
         [](QPainter& p, const QColor& c) {
             // A ring open at the top, where the stem stands: unlike the refresh arrow, whose
             // opening is at the upper right and which has a head.
             strokePath(p, arc(12, 13, 8, 55, -290), c, 2.0);
             // The ring runs clockwise from 55° round to 125°, so its 70° opening is centred on
             // this stem.
             strokePath(p, polyline({{12, 2.5}, {12, 11}}), c, 2.0);
         }},
        {QStringLiteral("sun.max"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, circle(12, 12, 4.2), c, 1.8);
             for (int i = 0; i < 8; ++i) {
                 const double angle = i * M_PI / 4;
                 const QPointF dir(std::cos(angle), std::sin(angle));
                 // Each ray runs outwards from 7.2 to 9.8 from the centre. The ring's stroke ends
                 // at 5.1 and the ray's cap starts at 6.3, which keeps them apart.
                 strokePath(p, polyline({QPointF(12, 12) + dir * 7.2, QPointF(12, 12) + dir * 9.8}),
                            c, 1.8);
             }
         }},
        // The settings window's.
        {QStringLiteral("square.grid.2x2"),
         [](QPainter& p, const QColor& c) {
             // Cells of 6.5 at 4 and 13.5 cover 4 to 10.5 and 13.5 to 20, so the margin is 4 on
             // both sides and the pair stays centred.
             for (double x : {4.0, 13.5}) {
                 for (double y : {4.0, 13.5}) {
                     QPainterPath cell;
                     cell.addRoundedRect(QRectF(x, y, 6.5, 6.5), 1.6, 1.6);
                     strokePath(p, cell, c, 1.7);
                 }
             }
         }},
        {QStringLiteral("menubar.rectangle"),
         [](QPainter& p, const QColor& c) {
             QPainterPath frame;
             frame.addRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
             strokePath(p, frame, c, 1.7);
             QPainterPath bar;
             // Inset by 0.5, the bar's edges and square upper corners lie under the frame's
             // stroke, which reaches 0.85 to each side of its line. No gap shows, and no corner
             // sticks out past the rounding.
             bar.addRect(QRectF(3.5, 5.5, 17, 4));
             fillPath(p, bar, c);
         }},
        {QStringLiteral("bell.badge"),
         [](QPainter& p, const QColor& c) {
             QPainterPath bell;
             bell.moveTo(5, 17);
             bell.lineTo(6.5, 15);
             bell.lineTo(6.5, 10.5);
             bell.cubicTo(6.5, 7, 8.8, 5, 11.5, 5);
             bell.cubicTo(14.2, 5, 16.5, 7, 16.5, 10.5);
             bell.lineTo(16.5, 15);
             bell.lineTo(18, 17);
             bell.closeSubpath();
             strokePath(p, bell, c, 1.7);
             // From 180° through 360° the arc passes the bottom, giving the lower half of the
             // circle.
             strokePath(p, arc(11.5, 18.5, 2, 180, 180), c, 1.7);
             fillPath(p, circle(18.5, 5.5, 3), c);
         }},
        {QStringLiteral("circle.lefthalf.filled"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, circle(12, 12, 8.5), c, 1.8);
             QPainterPath half;
             half.moveTo(12, 3.5);
             // Starts at the top, where the path already stands, and turns counter-clockwise
             // through the left to the bottom; closing it draws the straight middle edge. A
             // negative span would fill the right half.
             half.arcTo(QRectF(3.5, 3.5, 17, 17), 90, 180);
             half.closeSubpath();
             fillPath(p, half, c);
         }},
        {QStringLiteral("stethoscope"),
         [](QPainter& p, const QColor& c) {
             QPainterPath tube;
             tube.moveTo(5, 3.5);
             tube.lineTo(5, 9);
             // The lowest point of this curve is (8, 12): halfway along, y is (9 + 3 × 13 + 3 × 13
             // + 9) / 8 = 12. The lead starts exactly there, so moving the control points would
             // detach it.
             tube.cubicTo(5, 13, 11, 13, 11, 9);
             tube.lineTo(11, 3.5);
             strokePath(p, tube, c, 1.7);
             QPainterPath lead;
             lead.moveTo(8, 12);
             lead.lineTo(8, 16);
             lead.cubicTo(8, 21, 17, 21, 17, 16);
             // Ends at (17, 13), the lowest point of the circle drawn below, so the two touch.
             lead.lineTo(17, 13);
             strokePath(p, lead, c, 1.7);
             strokePath(p, circle(17, 10.5, 2.5), c, 1.7);
         }},
        {QStringLiteral("info.circle"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, circle(12, 12, 9), c, 1.7);
             strokePath(p, polyline({{12, 11}, {12, 16.5}}), c, 2.0);
             fillPath(p, circle(12, 7.6, 1.3), c);
         }},
        {QStringLiteral("chevron.down"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, polyline({{5, 9}, {12, 16}, {19, 9}}), c, 2.6);
         }},
        {QStringLiteral("circle"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, circle(12, 12, 9), c, 1.7);
         }},
        {QStringLiteral("checkmark.circle.fill"),
         [](QPainter& p, const QColor& c) {
             QPainterPathStroker tick;
             tick.setWidth(2.4);
             tick.setCapStyle(Qt::RoundCap);
             tick.setJoinStyle(Qt::RoundJoin);
             const QPainterPath cut =
                 tick.createStroke(polyline({{7.5, 12.5}, {10.8, 15.5}, {16.5, 8.8}}));
             // Subtracts the stroked tick as an area, so it shows the background and not a second
             // colour.
             fillPath(p, circle(12, 12, 10).subtracted(cut), c);
         }},
        {QStringLiteral("exclamationmark.circle"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, circle(12, 12, 9), c, 1.7);
             strokePath(p, polyline({{12, 7}, {12, 13}}), c, 2.0);
             fillPath(p, circle(12, 16.4, 1.3), c);
         }},
        {QStringLiteral("paintpalette"),
         [](QPainter& p, const QColor& c) {
             QPainterPath palette;
             palette.moveTo(12, 3.5);
             palette.cubicTo(17.5, 3.5, 21, 7, 21, 11);
             palette.cubicTo(21, 14, 18.5, 15, 16.5, 14.5);
             palette.cubicTo(14.5, 14, 13.5, 15.5, 14.5, 17.5);
             palette.cubicTo(15.5, 19.5, 14, 20.5, 12, 20.5);
             palette.cubicTo(7, 20.5, 3, 16.5, 3, 12);
             palette.cubicTo(3, 7.3, 7, 3.5, 12, 3.5);
             palette.closeSubpath();
             strokePath(p, palette, c, 1.7);
             for (const QPointF& dot :
                  {QPointF(8, 9.5), QPointF(12, 7.2), QPointF(16, 9), QPointF(7.6, 14)}) {
                 fillPath(p, circle(dot.x(), dot.y(), 1.4), c);
             }
         }},
        // The tools' fallback pictograms.
        {QStringLiteral("sparkle"),
         [](QPainter& p, const QColor& c) {
             QPainterPath star;
             star.moveTo(12, 2);
             // The control points near the centre pull the four edges inwards. The middle of this
             // one is at (15, 9), where a straight edge would pass through (17, 7).
             star.quadTo(13, 11, 22, 12);
             star.quadTo(13, 13, 12, 22);
             star.quadTo(11, 13, 2, 12);
             star.quadTo(11, 11, 12, 2);
             fillPath(p, star, c);
         }},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, polyline({{7, 7}, {2.5, 12}, {7, 17}}), c);
             strokePath(p, polyline({{17, 7}, {21.5, 12}, {17, 17}}), c);
             strokePath(p, polyline({{13.8, 5}, {10.2, 19}}), c);
         }},
        {QStringLiteral("diamond.fill"),
         [](QPainter& p, const QColor& c) {
             fillPath(p, polygon({{12, 2}, {21, 12}, {12, 22}, {3, 12}}), c);
         }},
        {QStringLiteral("wifi"),
         [](QPainter& p, const QColor& c) {
             // Three arcs over a dot, opening upwards like the signal they stand for.
             for (const double r : {15.0, 10.0, 5.0}) {
                 // Every arc shares the dot's centre and spans 45° to 135°, a quarter turn centred
                 // on straight up. The largest reaches y = 4.
                 strokePath(p, arc(12, 19, r, 45, 90), c, 2.2);
             }
             fillPath(p, circle(12, 19, 1.8), c);
         }},
        {QStringLiteral("xmark"),
         [](QPainter& p, const QColor& c) {
             strokePath(p, polyline({{5, 5}, {19, 19}}), c, 2.4);
             strokePath(p, polyline({{19, 5}, {5, 19}}), c, 2.4);
         }},
        {QStringLiteral("cube.fill"),
         [](QPainter& p, const QColor& c) {
             fillPath(p, polygon({{12, 2.5}, {20.5, 7}, {12, 11.5}, {3.5, 7}}), c);
             fillPath(p, polygon({{3.5, 8.8}, {11.2, 13}, {11.2, 21.8}, {3.5, 17.4}}), c);
             QColor lighter = c;
             // The right face is set apart by opacity, so the symbol keeps to one colour on any
             // background. The factor multiplies the caller's own alpha: 0.8 becomes 0.6.
             lighter.setAlphaF(c.alphaF() * 0.75f);
             fillPath(p, polygon({{20.5, 8.8}, {12.8, 13}, {12.8, 21.8}, {20.5, 17.4}}), lighter);
         }},
    };
    return drawers;
}

}  // namespace

QStringList names() {
    QStringList list = table().keys();
    // A hash has no stable order of its own; sorting gives callers the same list every time.
    list.sort();
    return list;
}

bool has(const QString& name) {
    return table().contains(name);
}

bool draw(QPainter& painter, const QString& name, const QRectF& bounds, const QColor& color) {
    const auto found = table().constFind(name);
    // Both refusals come before the painter is touched. A rectangle with no width or height, or a
    // negative one, counts as empty and returns false even for a known name.
    if (found == table().constEnd() || bounds.isEmpty()) {
        return false;
    }
    const double side = std::min(bounds.width(), bounds.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The offset is in the caller's units, so it must come before the scaling. For bounds of 48 ×
    // 24 at the origin the side is 24, and the symbol starts at x = 24 - 12 = 12, y = 0.
    painter.translate(bounds.center().x() - side / 2, bounds.center().y() - side / 2);
    painter.scale(side / kGrid, side / kGrid);
    (*found)(painter, color);
    painter.restore();
    return true;
}

QImage image(const QString& name, int pixels, const QColor& color, double devicePixelRatio) {
    // A size of zero or less becomes one pixel, because an image without pixels is null and cannot
    // be painted on.
    QImage image(std::max(1, pixels), std::max(1, pixels), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared first. An unknown name leaves it
    // that way: the result is a transparent image, not a null one.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, name, QRectF(image.rect()), color);
    painter.end();
    // Set only after painting, since the painter would otherwise apply the ratio on top of a
    // rectangle already given in device pixels. At 48 pixels and ratio 2 the symbol fills the
    // bitmap and shows 24 units wide.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

}  // namespace Symbols
