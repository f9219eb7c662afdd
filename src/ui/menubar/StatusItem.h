#pragma once

#include "platform/linux/TrayMenuEntry.h"
#include "ui/menubar/StatusHostingView.h"

#include <QHash>
#include <QObject>

#include <functional>

class TrayIcon;
class UsageStore;

// The tray item kept in step with the store: after every change (at most once per turn of the
// event loop) it hands the tray the icon when it looks different, the label's words, the
// tooltip and the menu; and it carries out the rows chosen in the menu.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // What the menu's rows do beyond the store.
    struct Actions {
        std::function<void()> openPanel;
        std::function<void()> refresh;
        std::function<void()> showSettings;
        std::function<void()> quit;
    };

    StatusItem(UsageStore& store, TrayIcon& tray, Actions actions, QObject* parent = nullptr);

    StatusHostingView& host() { return host_; }

    // The menu for the store as it is: "Open Meterwick", "Refresh Now", one checkable row per
    // tool that scrolling over the item goes through (the focused one checked), "Settings…",
    // "Quit Meterwick". A tool keeps its row's id for the life of the item.
    TrayMenu menu();
    // Carries out the row `id` of the last menu.
    void trigger(int id);

    // Brings the tray up to date now.
    void update();
    // Hands the tray the icon as it looks now, when it looks different.
    void updateIcon();

    enum RowId { openRow = 1, refreshRow, settingsRow, quitRow, firstSeparator = 10 };

private:
    // Everything after a change of the store; only the icon for a frame of the blink.
    void scheduleUpdate(bool everything);

    UsageStore& store_;
    TrayIcon& tray_;
    Actions actions_;
    StatusHostingView host_;
    QHash<QString, int> toolRows_;
    bool updatePending_ = false;
    bool everythingPending_ = false;
};
