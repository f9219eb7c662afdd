#pragma once

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QProcess>
#include <QString>

// The XKB protocol header names a field `explicit`, which C++ keeps for itself.
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

// Switches the X server's keyboard layout as a desktop does when the user switches it: a new
// keymap (setxkbmap), or another layout of the keymap in use (the XKB group lock a layout
// switcher sets). For tests that run on an X server of their own and link xcb-xkb.
namespace X11LayoutSwitch {

// `layouts` as setxkbmap takes them: "us", "us,de".
inline bool setLayouts(const QString& layouts) {
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}) ==
           0;
}

// Brings the keymap's layout `group` (0: the first) into use.
inline bool lockGroup(int group) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    const xcb_void_cookie_t cookie = xcb_xkb_latch_lock_state_checked(
        connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, XCB_XKB_GROUP_1 + group, 0, 0, 0);
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

}  // namespace X11LayoutSwitch
