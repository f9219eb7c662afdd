#pragma once

class QPoint;
class QWidget;

// The window states a popup asks of an X11 window manager that Qt has no flag for. Elsewhere (no
// X server, Wayland) nothing happens.
namespace X11WindowState {

// Keeps `window` out of the taskbar and the pager (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER). Window managers drop a window's states when it is hidden, so call it
// before every show; a shown window is asked for through the window manager.
void skipTaskbarAndPager(QWidget& window);

// Tells the X server to put the shown `window` at `position` (logical pixels), whatever Qt
// believes of where it is.
void moveTo(QWidget& window, QPoint position);

// Whether the X server has the keyboard focus on `window` now (a round trip). False where there
// is no X server.
bool hasInputFocus(QWidget& window);

// Whether the window's _NET_WM_STATE, as the X server holds it now, keeps it out of the taskbar.
bool skipsTaskbar(QWidget& window);

}  // namespace X11WindowState
