#pragma once

#include "model/SettingsEnums.h"
#include "store/UsageStore.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class Defaults;
class QPainter;

// How the label's numbers are judged and inked. No tray tells us its background, so by default
// the ink is near-white with a thin dark halo, which reads on light and dark panels alike.
struct LabelLook {
    bool showsLeft = false;     // numbers show the share left ("dashShowLeft")
    double criticalLevel = 90;  // a share used at or above it is critical
    QColor primary = QColor(245, 245, 247);
    QColor secondary = QColor(215, 217, 222);
    bool halo = true;

    // The look the settings ask for now: `alertCriticalLevel` when it is a number above 0,
    // else 90 (absent, zero, negative or of another kind).
    static LabelLook fromSettings(const Defaults& defaults, const Defaults& groupDefaults);
    static double criticalLevelFrom(const Defaults& defaults);

    // At or above the critical level, by the share used (whatever the numbers show); a share
    // that is not a number is never critical.
    bool isCritical(double percent) const { return percent >= criticalLevel; }
};

using MenuItems = QList<UsageStore::MenuItem>;

// The short marks of the tools in the label: "C", "Cx", "A", "X", "Cu".
const QMap<QString, QString>& toolShortLetters();

// The index of the item with the largest share (the first of equal ones); shares that are not
// numbers never win. Nothing when no item has a number.
std::optional<int> largestItem(const MenuItems& items);

// A small ring of the label: a faint track and an arc from twelve o'clock that never looks
// empty for a share above 0 (at least 5 % of the circle); red when critical.
struct PulsingRing {
    // The arc's share of the circle: by the share shown (left or used); 0 at or below 0, 1
    // above 100, else at least 0.05; 0 for a value that is not a number.
    static double fillFraction(double percent, bool showsLeft);
    // Draws the ring inscribed in `square` with the given line width; `opacity` is the blink.
    static void paint(QPainter& painter, const QRectF& square, double percent, const QColor& color,
                      const LabelLook& look, double lineWidth = 2.5, double opacity = 1);
};

// Up to three nested rings in an 18 × 18 square, the first item outermost; they show the share
// used, never blink, and turn red when critical.
struct ActivityRingsIcon {
    // 0 at or below 0, 1 above 100, else at least 0.06; 0 for a value that is not a number.
    static double fillFraction(double percent);
    // 2.4 with three rings, 2.8 otherwise.
    static double lineWidth(int rings);
    // The side of ring i's frame in a square of `side` (18 in the label).
    static double ringSide(int index, int rings, double side = 18);
    static void paint(QPainter& painter, const QRectF& square, const MenuItems& items,
                      const LabelLook& look);
};

// The menu-bar label in full, as wide as its content: rings, icons and percentages in one of the
// six styles, in points, 18 high, with "AI" while there are no items. The settings window's
// previews and the gallery draw it; trays get the square icon (TrayIconArt) and the text.
struct MenuBarRings {
    // The size the label takes, the 6-point margins on either side included.
    static QSizeF size(const MenuItems& items, MenuBarStyle style, const LabelLook& look);
    // Draws the label with its top-left corner at `origin`; `blink` is the opacity of critical
    // rings (1 when not dimmed).
    static void paint(QPainter& painter, QPointF origin, const MenuItems& items, MenuBarStyle style,
                      const LabelLook& look, double blink = 1);

    static constexpr double kHeight = 18;
    static constexpr double kMargin = 6;
};
