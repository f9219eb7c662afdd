/*
 * Placement is plain rectangle arithmetic; only screenAt asks Qt for live screens. barEdge reads
 * an edge from the gap between a screen's two areas: position takes such an edge to choose a
 * corner when it has no anchor, and stillOnTheBar compares the edges of then and now. For that
 * comparison trayClick stores the screen's areas along with the point.
 */
#include "ui/panel/PanelPlace.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int kGap = 8;
}  // namespace

QPoint PanelPlace::position(QSize size, QRect available, std::optional<QPoint> anchor,
                            Qt::Edge bar) {
    QPoint position;
    if (anchor) {
        // With a work area of 1920 by 1040 at the origin, a 360 by 500 panel anchored at (1800,
        // 1050) starts at (1620, 542), and the limits below pull it back to (1560, 540).
        position.setX(anchor->x() - size.width() / 2);
        const bool upperHalf = anchor->y() < available.center().y();
        position.setY(upperHalf ? anchor->y() + kGap : anchor->y() - kGap - size.height());
    } else {
        const int left = available.left() + kGap;
        // QRect's right() is left plus width minus 1, hence the + 1.
        const int right = available.right() + 1 - kGap - size.width();
        const int top = available.top() + kGap;
        const int bottom = available.bottom() + 1 - kGap - size.height();
        position = QPoint(bar == Qt::LeftEdge ? left : right, bar == Qt::TopEdge ? top : bottom);
    }
    // Keep it on the screen, preferring the top left edge when it is larger than the screen.
    position.setX(qMax(available.left(), qMin(position.x(), available.right() + 1 - size.width())));
    position.setY(
        qMax(available.top(), qMin(position.y(), available.bottom() + 1 - size.height())));
    return position;
}

Qt::Edge PanelPlace::barEdge(QRect screen, QRect available) {
    const int top = available.top() - screen.top();
    const int bottom = screen.bottom() - available.bottom();
    const int left = available.left() - screen.left();
    const int right = screen.right() - available.right();
    const auto thinner = [](int first, int second) {
        // A side without a strip loses to one that has it; equal strips go to the first, so top or
        // left.
        return first > 0 && (second <= 0 || first <= second);
    };
    if (top > 0 || bottom > 0) {
        return thinner(top, bottom) ? Qt::TopEdge : Qt::BottomEdge;
    }
    if (left > 0 || right > 0) {
        return thinner(left, right) ? Qt::LeftEdge : Qt::RightEdge;
    }
    return Qt::TopEdge;
}

PanelPlace::Screen PanelPlace::screenAt(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? Screen{screen->geometry(), screen->availableGeometry()} : Screen{};
}

std::optional<PanelPlace::TrayClick> PanelPlace::trayClick(std::optional<QPoint> at) {
    return at ? std::optional<TrayClick>(TrayClick{*at, screenAt(*at)}) : std::nullopt;
}

bool PanelPlace::stillOnTheBar(const TrayClick& click, const Screen& now,
                               std::optional<QRect> icon) {
    if (icon && !icon->contains(click.at)) {
        return false;
    }
    // Bars are laid out anew on a screen of another size.
    if (click.screen.geometry.isEmpty() || now.geometry != click.screen.geometry) {
        // Two absent screens have equal, empty areas, so emptiness needs its own test.
        return false;
    }
    if (now.available == click.screen.available) {
        return true;
    }
    // Where no strip was reserved, nothing tells whether the bar that holds the tray is the one
    // that reserves one now.
    const bool onAStrip =
        !click.screen.available.contains(click.at) && !now.available.contains(click.at);
    // The geometries are equal by now, so one serves both calls. A top bar grown from 30 to 40
    // pixels gives the top edge twice, and a click at y 15 still counts.
    return onAStrip &&
           barEdge(now.geometry, click.screen.available) == barEdge(now.geometry, now.available);
}
