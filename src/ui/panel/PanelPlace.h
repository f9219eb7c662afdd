#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the panel opens by the tray, worked out from the screen's areas alone (the window only
// takes the result), and whether a click remembered on the tray still says where it is.
class PanelPlace {
public:
    // A screen as placement sees it: its whole area, and the work area the desktop's bars leave
    // of it (both empty for no screen).
    struct Screen {
        QRect geometry;
        QRect available;
    };
    // A click on the tray item, in logical pixels, with the screen it was made on as it was then.
    struct TrayClick {
        QPoint at;
        Screen screen;
    };

    // Where a panel of `size` goes inside `available`: centred under an anchor in the upper half
    // of the screen, above one in the lower half; without one, in the corner by the desktop's
    // bar on `bar` (the right end of a bar along the top or the bottom, the lower end of one
    // down a side), the top right when there is none. Always inside `available`.
    static QPoint position(QSize size, QRect available, std::optional<QPoint> anchor,
                           Qt::Edge bar = Qt::TopEdge);
    // The screen edge where the desktop's bar, and so most likely its tray, sits: the side of
    // `screen` its work area `available` leaves out (a bar's reserved strip). A bar along the
    // top or the bottom wins over one down a side (a dock, which holds no tray), and of two the
    // thinner (a dock again is the thicker); the top when nothing is reserved.
    static Qt::Edge barEdge(QRect screen, QRect available);

    // The screen that holds `point` now.
    static Screen screenAt(QPoint point);
    // A click at `at` (none where the tray's word can't be trusted), with its screen as it is now.
    static std::optional<TrayClick> trayClick(std::optional<QPoint> at);
    // Whether `click` still lies on the bar that holds the tray, with the screen at its place
    // now `now` and the tray showing the item at `icon` (when the tray says). A screen gone or
    // of another size, an item shown elsewhere, or a work area that changed so that the click
    // no longer lies in the strip of the same bar (the bar moved to another edge) say no: the
    // tray is elsewhere. A dock that comes or goes, or a bar that grows, leave the click on it.
    static bool stillOnTheBar(const TrayClick& click, const Screen& now, std::optional<QRect> icon);
};
