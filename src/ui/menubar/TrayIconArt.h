#pragma once

#include "ui/menubar/MenuBarRings.h"

#include <QImage>
#include <QList>
#include <QString>

// The label as tray hosts can show it. Every host we know fits the item's picture into a square
// slot, so the wide label would shrink to a smudge there: the tray gets a square icon that reads
// at 16–24 pixels, and the label's words go beside it as text where the host shows text.
//
// The icon by style: one tool, rings + %, % only: the leading item's ring with its number inside;
// one ring (highest): the largest value's ring; activity: the activity rings; rings only: the
// rings nested (up to three) or four in a 2 × 2 grid; "AI" while there are no items. A critical
// number is red and its ring takes the blink's opacity.
struct TrayIconArt {
    // The sizes handed to the tray; it picks the one that fits.
    static constexpr int kSizes[] = {16, 22, 24, 32, 44, 48, 64};

    static QImage icon(const MenuItems& items, MenuBarStyle style, const LabelLook& look,
                       int pixels, double blink = 1);
    static QList<QImage> icons(const MenuItems& items, MenuBarStyle style, const LabelLook& look,
                               double blink = 1);

    // The items whose rings the icon draws, as indexes into `items`.
    static QList<int> shownItems(const MenuItems& items, MenuBarStyle style);
    // Whether the icon has a critical ring that must blink (never in the activity style).
    static bool blinks(const MenuItems& items, MenuBarStyle style, const LabelLook& look);

    // The label's words, as the style shows them: the percent texts (with "W" before a weekly
    // value, the short mark before the activity style's value); empty for "rings only" and
    // while there are no items.
    static QString text(const MenuItems& items, MenuBarStyle style, const LabelLook& look);
    // The widest text of the same shape, so that hosts keep the label's width steady.
    static QString guide(const QString& text);
};
