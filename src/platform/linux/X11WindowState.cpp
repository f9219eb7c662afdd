/*
 * Sets and reads what the X server and the window manager know of a widget's window, with raw xcb
 * requests on Qt's own connection. Without that connection the setters do nothing and the queries
 * answer false. Requests that expect no reply only sit in xcb's buffer, so the functions that
 * change something end with a flush; those that ask something block for the server's reply.
 */
#include "platform/linux/X11WindowState.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A round trip on each call. An unknown name is created rather than refused, so XCB_ATOM_NONE
// comes back only when the request itself fails.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// Empty when the property is missing or isn't a list of atoms. At most 1024 atoms are read; the
// value's length is in bytes, so 8 bytes make 2 atoms.
std::vector<xcb_atom_t> states(xcb_connection_t* connection, xcb_window_t window,
                               xcb_atom_t property) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
            nullptr),
        &std::free);
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return atoms;
}

}  // namespace

void X11WindowState::skipTaskbarAndPager(QWidget& window) {
    xcb_connection_t* x = connection();
    if (!x) {
        return;
    }
    // winId() creates the native window if the widget has none yet, so the property can be set
    // before the first show.
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t netWmState = atom(x, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {atom(x, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(x, "_NET_WM_STATE_SKIP_PAGER")};
    if (!window.isVisible()) {
        // Before mapping the window holds its own states (Qt adds its own to them when it
        // shows the window).
        std::vector<xcb_atom_t> atoms = states(x, id, netWmState);
        // The property is replaced whole below, so states already there are kept and only missing
        // ones added: calling this twice leaves no duplicates.
        for (xcb_atom_t state : wanted) {
            if (std::find(atoms.begin(), atoms.end(), state) == atoms.end()) {
                atoms.push_back(state);
            }
        }
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
    } else {
        // Once the window is mapped, the property is the window manager's to change. It is asked
        // by a message to the root window, sent with the substructure masks it listens on; one
        // message carries both states.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = netWmState;
        event.data.data32[0] = 1;  // add
        event.data.data32[1] = wanted[0];
        event.data.data32[2] = wanted[1];
        event.data.data32[3] = 1;  // from an application
        xcb_send_event(x, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(x);
}

bool X11WindowState::skipsTaskbar(QWidget& window) {
    xcb_connection_t* x = connection();
    if (!x || !window.internalWinId()) {
        return false;
    }
    // internalWinId() is 0 for a widget without a native window and, unlike winId(), doesn't
    // create one just to answer.
    const std::vector<xcb_atom_t> atoms =
        states(x, xcb_window_t(window.internalWinId()), atom(x, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), atom(x, "_NET_WM_STATE_SKIP_TASKBAR")) !=
           atoms.end();
}

void X11WindowState::moveTo(QWidget& window, QPoint position) {
    xcb_connection_t* x = connection();
    if (!x || !window.internalWinId()) {
        return;
    }
    // The server counts in device pixels: (100, 50) at a ratio of 1.5 becomes (150, 75). A
    // negative coordinate keeps its bits through the unsigned cast, and the server reads it as
    // signed again.
    const QPoint device = position * window.devicePixelRatioF();
    const uint32_t values[] = {uint32_t(device.x()), uint32_t(device.y())};
    xcb_configure_window(x, xcb_window_t(window.internalWinId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(x);
}

// The created check comes first because winId() would otherwise make a native window. Only the
// focus on exactly this window counts, not on a child window of it.
bool X11WindowState::hasInputFocus(QWidget& window) {
    xcb_connection_t* x = connection();
    if (!x || !window.testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr), &std::free);
    return reply && reply->focus == xcb_window_t(window.winId());
}
