#include "platform/linux/X11GlobalShortcut.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcShortcut, "meterwick.shortcut")

// X11 keycodes are the kernel's key codes moved up by 8.
constexpr int kEvdevOffset = 8;
// The locks that must not change what the chord means. Num Lock is Mod2 on every common
// keymap.
constexpr quint16 kCapsLock = XCB_MOD_MASK_LOCK;
constexpr quint16 kNumLock = XCB_MOD_MASK_2;
constexpr std::array<quint16, 4> kLockVariants{0, kCapsLock, kNumLock, kCapsLock | kNumLock};

quint16 x11Modifiers(Qt::KeyboardModifiers modifiers) {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= XCB_MOD_MASK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= XCB_MOD_MASK_CONTROL;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= XCB_MOD_MASK_1;
    }
    if (modifiers & Qt::MetaModifier) {
        mask |= XCB_MOD_MASK_4;
    }
    return mask;
}

}  // namespace

std::unique_ptr<X11GlobalShortcut> X11GlobalShortcut::create(QObject* parent) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) {
        return nullptr;
    }
    return std::unique_ptr<X11GlobalShortcut>(
        new X11GlobalShortcut(connection, screen->root, parent));
}

X11GlobalShortcut::X11GlobalShortcut(xcb_connection_t* connection, quint32 root, QObject* parent)
    : GlobalShortcut(parent), connection_(connection), root_(root) {
    qGuiApp->installNativeEventFilter(this);
}

X11GlobalShortcut::~X11GlobalShortcut() {
    if (qGuiApp) {
        qGuiApp->removeNativeEventFilter(this);
    }
    ungrab();
}

void X11GlobalShortcut::bind(const std::optional<KeyChord>& chord) {
    const quint8 heldKey = down_ ? keycode_ : 0;
    const quint16 heldModifiers = modifiers_;
    grab(chord);
    // The release of a key held through the change reaches us only while we grab the same chord
    // again; any other way it is lost, and a press still taken as held would swallow every
    // later press as a repeat.
    if (keycode_ != heldKey || modifiers_ != heldModifiers) {
        down_ = false;
        releasedAt_.reset();
    }
}

void X11GlobalShortcut::grab(const std::optional<KeyChord>& chord) {
    ungrab();
    if (!chord || chord->evdevCode <= 0 || chord->evdevCode + kEvdevOffset > 255) {
        setRefusal(Refusal::none);
        return;
    }
    const auto keycode = static_cast<quint8>(chord->evdevCode + kEvdevOffset);
    const quint16 modifiers = x11Modifiers(chord->modifiers);
    std::array<xcb_void_cookie_t, kLockVariants.size()> cookies{};
    for (std::size_t i = 0; i < kLockVariants.size(); ++i) {
        cookies[i] = xcb_grab_key_checked(connection_, 1, root_, modifiers | kLockVariants[i],
                                          keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool refused = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    keycode_ = keycode;
    modifiers_ = modifiers;
    if (refused) {
        // Half a grab would fire only with some locks on: release what was granted.
        ungrab();
        // Once per chord: recording a shortcut binds the same chord again and again.
        if (loggedRefusal_ != chord->trigger) {
            loggedRefusal_ = chord->trigger;
            qCWarning(lcShortcut).noquote() << "The shortcut" << chord->trigger
                                            << "can't be used: another program already uses it.";
        }
    }
    setRefusal(refused ? Refusal::taken : Refusal::none);
}

void X11GlobalShortcut::ungrab() {
    if (keycode_ == 0) {
        return;
    }
    for (const quint16 lock : kLockVariants) {
        xcb_ungrab_key(connection_, keycode_, root_, modifiers_ | lock);
    }
    xcb_flush(connection_);
    keycode_ = 0;
    modifiers_ = 0;
}

bool X11GlobalShortcut::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (keycode_ == 0 || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_KEY_RELEASE) {
        // Whatever modifiers are still down: people let go of them in any order. Also when no
        // press was seen: the key may have been down before it was grabbed.
        const auto* release = static_cast<const xcb_key_release_event_t*>(message);
        if (release->detail == keycode_) {
            releasedAt_ = release->time;
        }
        return false;
    }
    if (type != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    const quint16 held = press->state & ~(kCapsLock | kNumLock) & 0xff;
    if (press->detail != keycode_ || held != modifiers_) {
        return false;
    }
    if (pressed(press->time)) {
        emit activated();
    }
    return true;
}

bool X11GlobalShortcut::pressed(quint32 time) {
    // The server repeats a held key as more presses. A connection without XKB's detectable
    // auto-repeat (Qt's own doesn't ask for it) gets each after a release with the same time
    // stamp, one with it gets them with no release between: neither is a new press. A person
    // can't let go and press again within the same millisecond. The release comes to us also
    // for a key held since before the grab, while one of our windows has the keyboard: so the
    // shortcut just recorded there doesn't fire from its own press held on.
    const bool repeat = (releasedAt_ && *releasedAt_ == time) || (down_ && !releasedAt_);
    down_ = true;
    releasedAt_.reset();
    return !repeat;
}
