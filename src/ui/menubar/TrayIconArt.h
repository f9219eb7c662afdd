#pragma once

#include "ui/menubar/MenuBarRings.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// The label as tray hosts can show it. Every host we know fits the item's picture into a square
// slot, and most draw nothing else, so the icon itself must carry what the label is for: the
// ring of the number nearest its limit (in its tool's colour, violet for the one-tool style's
// week) with that number inside, red at the critical level and blinking; "AI" while there are no
// items. It sits on a dark disc so that its light digits read on light and dark panels alike.
// The label's words go beside it as text where the host shows text.
struct TrayIconArt {
    // The sizes handed to the tray; it picks the one that fits. These are the ones hosts draw:
    // GNOME Shell 16 (32 at scale 2), KDE Plasma 22 (44), and xfce4-panel scales the largest
    // to its 22 or 44. Every size more is data each host fetches again at every frame of the
    // blink.
    static constexpr int kSizes[] = {16, 22, 32, 44};

    static QImage icon(const MenuItems& items, MenuBarStyle style, const LabelLook& look,
                       int pixels, double blink = 1);
    static QList<QImage> icons(const MenuItems& items, MenuBarStyle style, const LabelLook& look,
                               double blink = 1);

    // The ground of the icon, under the ring and the number.
    static inline const QColor kGround = QColor(28, 28, 32, 235);

    // The items whose rings the icon draws, as indexes into `items`: the largest share used
    // (the first of equal ones).
    static QList<int> shownItems(const MenuItems& items, MenuBarStyle style);
    // Whether the icon shows a critical number, whose ring must blink.
    static bool blinks(const MenuItems& items, MenuBarStyle style, const LabelLook& look);
    // The colour of item `index`'s ring in the icon.
    static QColor ringColor(const MenuItems& items, MenuBarStyle style, int index);

    // The label's words, as the style shows them, each number after its tool's short mark and
    // the tools parted by " · " ("C 42% W 18% · Cx 95%"); the one-ring and activity styles say
    // only the largest; empty for "rings only" and while there are no items.
    static QString text(const MenuItems& items, MenuBarStyle style, const LabelLook& look);
    // The widest text of the same shape, so that hosts keep the label's width steady.
    static QString guide(const QString& text);
};
