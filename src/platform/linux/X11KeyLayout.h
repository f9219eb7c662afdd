#pragma once

#include "platform/KeyLayout.h"
#include "platform/linux/XkbKeyNames.h"

#include <memory>

struct xcb_connection_t;

// Key names from the keyboard layout the X server uses now, read anew on every call so that a
// layout switched meanwhile counts. On Wayland desktops the application's X11 connection sees
// the layout the desktop hands to X11 programs.
class X11KeyLayout final : public KeyLayout {
public:
    // Absent unless the application has an X11 connection.
    static std::unique_ptr<X11KeyLayout> create();

    // The unmodified character of the key in the layout in use now, and its keysym's name.
    QString keyLabel(int evdevCode) const override;
    QString keysymName(int evdevCode) const override;

private:
    explicit X11KeyLayout(xcb_connection_t* connection);
    XkbKeyNames::Names names(int evdevCode) const;

    xcb_connection_t* connection_;
};
