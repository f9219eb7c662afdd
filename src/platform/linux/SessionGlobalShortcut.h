#pragma once

#include "platform/GlobalShortcut.h"

#include <QDBusConnection>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class Clock;

// The global shortcut through what the desktop session offers. The kind of session decides
// (XDG_SESSION_TYPE, else whether WAYLAND_DISPLAY is set), not the platform the windows are
// drawn with: the application draws through X11 on Wayland desktops too, and there an X11 key
// grab fires only while an X11 window has the focus, which most windows of such a desktop are
// not. So a Wayland session binds only through the desktop portal's GlobalShortcuts, and has no
// shortcut where the portal lacks that interface; any other session grabs the key on X11.
// Finding out about the portal takes one D-Bus round trip: a chord bound meanwhile is kept and
// bound once the way is chosen.
class SessionGlobalShortcut final : public GlobalShortcut {
    Q_OBJECT
public:
    enum class Backend { deciding, portal, x11, none };
    // Makes the X11 key grab; nothing where the application has no X11 connection. Used only
    // outside a Wayland session.
    using X11Factory = std::function<std::unique_ptr<GlobalShortcut>()>;

    // `clock` must outlive the shortcut.
    SessionGlobalShortcut(QDBusConnection bus, const Clock& clock, X11Factory x11 = {},
                          QObject* parent = nullptr);
    ~SessionGlobalShortcut() override;

    // From the session's XDG_SESSION_TYPE and WAYLAND_DISPLAY: the type when it names X11 or
    // Wayland, else whether a Wayland display is set.
    static bool waylandSession(const QString& sessionType, const QString& waylandDisplay);

    void bind(const std::optional<KeyChord>& chord) override;
    // Absent while deciding; false when the session offers no shortcut (a Wayland session
    // without the portal's, or no X11 connection elsewhere).
    std::optional<bool> available() const override;

    Backend backend() const { return backend_; }

private:
    QCoro::Task<> choosePortal();
    void use(Backend backend, std::unique_ptr<GlobalShortcut> shortcut);

    QDBusConnection bus_;
    const Clock& clock_;
    X11Factory x11_;
    Backend backend_ = Backend::deciding;
    std::unique_ptr<GlobalShortcut> shortcut_;
    std::optional<KeyChord> wanted_;
};
