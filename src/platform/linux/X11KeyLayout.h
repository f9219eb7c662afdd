#pragma once

#include "platform/KeyLayout.h"
#include "platform/linux/XkbKeyNames.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <memory>

struct xcb_connection_t;

// Key names from the keyboard layout the X server uses now, read anew on every call so that a
// layout switched meanwhile counts. On Wayland desktops the application's X11 connection sees
// the layout the desktop hands to X11 programs. The server tells every program of a new keymap
// and of another of its layouts coming into use; those notices reach the application's own
// connection, where this listens for them.
class X11KeyLayout final : public QObject, public KeyLayout, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Absent unless the application has an X11 connection.
    static std::unique_ptr<X11KeyLayout> create();
    ~X11KeyLayout() override;

    // The unmodified character of the key in the layout in use now, and its keysym's name.
    QString keyLabel(int evdevCode) const override;
    QString keysymName(int evdevCode) const override;

signals:
    // A new keymap, or another of its layouts in use: keys may have new names.
    void keymapChanged();

private:
    X11KeyLayout(xcb_connection_t* connection, int xkbEventBase);
    XkbKeyNames::Names names(int evdevCode) const;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // One announcement for a burst of notices (a new keymap comes with several).
    void announceSoon();

    xcb_connection_t* connection_;
    int xkbEventBase_;
    bool announcing_ = false;
};
