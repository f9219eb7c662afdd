#pragma once

#include "ui/menubar/LabelBlink.h"
#include "ui/menubar/MenuBarRings.h"

#include <QImage>
#include <QObject>
#include <QString>

class UsageStore;

// The status item's label: the store's menu-bar items in the chosen style, or "AI" while it
// has none. It observes the store and says when it must be drawn again. While a ring it shows is
// critical it blinks (1 ↔ 0.25 opacity, ease-in-out, 0.7 s each way, in steps on the store's
// clock); otherwise it runs no timer at all.
class StatusLabel : public QObject {
    Q_OBJECT
public:
    explicit StatusLabel(UsageStore& store, QObject* parent = nullptr);

    MenuItems items() const;
    MenuBarStyle style() const;
    // Read from the settings at every call.
    LabelLook look() const;

    // What the label reads: its percent texts joined by spaces (the style's marks included),
    // or "AI" while there are no items.
    QString text() const;
    // The words beside the tray icon (nothing while there are no items or in "rings only").
    QString trayText() const;
    // The item's tooltip: one line per tool with numbers, its name, its session and weekly
    // numbers as the label shows them and when the session resets ("Claude Code: 42% session ·
    // 10% week · Resets in 2h 5m · 3:40 PM"); empty while no tool has numbers.
    QString toolTip() const;

    // The full label at `height` pixels: its width, and the picture on a transparent ground.
    int fittingWidth(int height) const;
    QImage render(int height) const;
    // The square tray icon at `pixels`, with the blink as it stands.
    QImage squareIcon(int pixels) const;

    // The blink runs only while a shown ring is critical.
    bool blinking() const { return blink_.active(); }
    LabelBlink& blink() { return blink_; }
    // The opacity of critical rings now (1 when not blinking).
    double blinkOpacity() const { return blink_.opacity(); }

signals:
    void needsDisplay();

private:
    void reconsiderBlink();

    UsageStore& store_;
    LabelBlink blink_;
};
