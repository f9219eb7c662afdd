#pragma once

#include "ui/settings/SettingsServices.h"

#include <QWidget>

class SettingsView;
class UsageStore;

// The settings window's frame: "Meterwick Settings", 720 × 520, not resizable; on a screen
// without room for that height (1366 × 768 at 1.5 with a panel) as tall as the free area allows
// with room left for the title bar, the pages then scroll beside the sidebar.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 520;

    SettingsWindow(UsageStore& store, const SettingsServices& services);

    SettingsView* view() const { return view_; }
    // The height the window takes on a screen whose free area is `available`.
    int fittedHeight(const QRect& available) const;
    // Sizes the window for `available` and centres it there, its title bar included.
    void fitTo(const QRect& available);

    // Room above the window for the title bar the desktop adds, and below it for its edge.
    static constexpr int kFrameRoom = 40;
    static constexpr int kEdgeRoom = 8;

private:
    SettingsView* view_;
};

// Opens the settings window: the first call makes it (on the Tools page), fits it to the primary
// screen and centres it there; every later call brings the same window back, where it was and on
// the page last shown. The window lives as long as `store`.
//
// Raising and focusing are requests: a window manager that prevents focus stealing may only
// mark the window as wanting attention.
QWidget* showSettings(UsageStore& store, const SettingsServices& services = {});
