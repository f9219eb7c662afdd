#pragma once

#include "store/UsageStore.h"
#include "ui/panel/PanelAccess.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVariantAnimation;

// The closing step's picture of where the numbers live: a piece of a dark desktop panel with
// its tray (the user's own rings, or a sample while there are none, among other icons) and the
// clock, and below it a bouncing arrow with a line of explanation. Where the desktop shows no
// tray, only a line that names what opens the panel instead.
class MenuBarHint : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPointerText = QStringLiteral(
        "Your usage lives here — in your panel's tray, beside the clock. Click the rings for "
        "details.");

    explicit MenuBarHint(UsageStore& store, QWidget* parent = nullptr,
                         const PanelAccess& access = {});

    // The line under the picture, or the only line where there is no tray.
    static QString pointerText(const PanelAccess& access);
    // Where there is no tray: names what opens the panel now (another shortcut granted, one
    // refused, its key named by another layout).
    void setAccess(const PanelAccess& access);

    // The store's items, or claude 64 and codex 22 while it has none.
    static QList<UsageStore::MenuItem> items(const UsageStore& store);
    // Abbreviated weekday, hour and minute in the user's locale.
    static QString clockText(const QDateTime& time);

    bool bouncing() const { return bounce_; }
    // Whether the arrow moves now: only while the hint is shown.
    bool bouncingNow() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startBounce();

    bool bounce_ = false;
    QLabel* text_ = nullptr;
    QWidget* arrow_ = nullptr;
    QVariantAnimation* bounceCycle_ = nullptr;
    double arrowOffset_ = 2;
};
