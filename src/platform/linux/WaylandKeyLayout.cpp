/*
 * Follows the compositor's keymap over the Wayland protocol to name keys by their evdev codes. The
 * constructor asks for the registry, and the callbacks then lead from one to the next: a seat is
 * bound, its keyboard requested, and its keymap compiled with libxkbcommon. Modifier events supply
 * the group, which is resolved against the current keymap into the layout used for lookups. The
 * connection is either Qt's, whose events Qt dispatches, or a private one read through a socket
 * notifier; the ownership flag decides whether the destructor closes it.
 */
#include "platform/linux/WaylandKeyLayout.h"

#include "platform/linux/XkbKeyNames.h"

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The seat version whose events the listeners below know all of.
constexpr uint32_t kSeatVersion = 5;

// The layout of `keymap` in use when the compositor names `group`: the keymap's own rule says
// what a group past its last layout means.
quint32 effectiveLayout(xkb_keymap* keymap, quint32 group) {
    // Group 0 is the first layout in any keymap, so no state is needed for it.
    if (!keymap || group == 0) {
        return 0;
    }
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        return 0;
    }
    // The group goes in as the locked layout, with no modifiers, and the effective layout is read
    // back. In a keymap of two layouts, group 2 wraps round to layout 0.
    xkb_state_update_mask(state, 0, 0, 0, 0, 0, group);
    const xkb_layout_index_t layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
    xkb_state_unref(state);
    return layout;
}

}  // namespace

// Sharing Qt's connection matters because modifiers come only to the client with the focus. If Qt
// is on Wayland but the shared connection yields no keyboard, the result is null and no private
// connection is tried.
std::unique_ptr<WaylandKeyLayout> WaylandKeyLayout::forApplication() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* display =
            native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                   : nullptr;
        if (display) {
            return onConnection(display);
        }
    }
    return connectToCompositor();
}

std::unique_ptr<WaylandKeyLayout> WaylandKeyLayout::onConnection(wl_display* display) {
    // The object owns its proxies from here on, so a failed bind cleans up through the destructor.
    std::unique_ptr<WaylandKeyLayout> layout(new WaylandKeyLayout(display, false));
    return layout->bindKeyboard() ? std::move(layout) : nullptr;
}

std::unique_ptr<WaylandKeyLayout> WaylandKeyLayout::connectToCompositor(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    // A null name makes libwayland choose the session's display from the environment.
    wl_display* connection = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!connection) {
        return nullptr;
    }
    std::unique_ptr<WaylandKeyLayout> layout(new WaylandKeyLayout(connection, true));
    if (!layout->bindKeyboard()) {
        return nullptr;
    }
    // From here on the compositor's later keymaps are read on the event loop.
    layout->notifier_ =
        new QSocketNotifier(wl_display_get_fd(connection), QSocketNotifier::Read, layout.get());
    QObject::connect(layout->notifier_, &QSocketNotifier::activated, layout.get(),
                     &WaylandKeyLayout::readEvents);
    return layout;
}

WaylandKeyLayout::WaylandKeyLayout(wl_display* display, bool ownsDisplay)
    : display_(display),
      ownsDisplay_(ownsDisplay),
      context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    // Static, because libwayland keeps the pointer to the listener rather than a copy of it.
    static const wl_registry_listener registryListener{&WaylandKeyLayout::global,
                                                       &WaylandKeyLayout::globalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
}

// Each trip handles the events that let the next request go out, so fewer than three could end
// before the keymap comes. Success means a keyboard was bound, not that a keymap was accepted;
// hasKeymap() tells that. A keymapChanged emitted in here comes before the caller has the object.
bool WaylandKeyLayout::bindKeyboard() {
    // Three round trips: the globals, the seat's capabilities, the keyboard's keymap.
    for (int trip = 0; trip < 3; ++trip) {
        if (wl_display_roundtrip(display_) < 0) {
            return false;
        }
    }
    return keyboard_ != nullptr;
}

WaylandKeyLayout::~WaylandKeyLayout() {
    // The notifier goes first, so the socket is not watched while the connection is torn down. The
    // proxies must go before the disconnect, as they belong to the connection.
    delete notifier_;
    if (keyboard_) {
        wl_keyboard_destroy(keyboard_);
    }
    if (seat_) {
        wl_seat_destroy(seat_);
    }
    wl_registry_destroy(registry_);
    if (ownsDisplay_) {
        wl_display_disconnect(display_);
    } else {
        wl_display_flush(display_);
    }
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

QString WaylandKeyLayout::keyLabel(int evdevCode) const {
    return XkbKeyNames::of(keymap_, layout_, evdevCode).label;
}

QString WaylandKeyLayout::keysymName(int evdevCode) const {
    return XkbKeyNames::of(keymap_, layout_, evdevCode).keysym;
}

// The raw group is kept even when no keymap has come yet, so that keymap() can resolve it later.
// The signal follows the resolved layout: a different group that wraps to the same layout emits
// nothing.
void WaylandKeyLayout::useGroup(quint32 group) {
    group_ = group;
    const quint32 layout = effectiveLayout(keymap_, group_);
    if (layout != layout_) {
        layout_ = layout;
        emit keymapChanged();
    }
}

void WaylandKeyLayout::readEvents() {
    if (wl_display_dispatch(display_) < 0) {
        // The compositor has gone: keep the last keymap, stop listening.
        notifier_->setEnabled(false);
        return;
    }
    // Sends requests the callbacks may have queued, such as the one for the keyboard.
    wl_display_flush(display_);
}

void WaylandKeyLayout::global(void* data, wl_registry* registry, uint32_t name,
                              const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandKeyLayout*>(data);
    // The first seat is the user's keyboard.
    if (self->seat_ || std::strcmp(interface, wl_seat_interface.name) != 0) {
        return;
    }
    static const wl_seat_listener seatListener{&WaylandKeyLayout::capabilities,
                                               &WaylandKeyLayout::seatName};
    // The version must not exceed what the compositor offers, nor what the listener has handlers
    // for: an offer of 9 is bound as 5, an offer of 4 as 4.
    self->seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    wl_seat_add_listener(self->seat_, &seatListener, self);
}

void WaylandKeyLayout::globalRemove(void*, wl_registry*, uint32_t) {}

void WaylandKeyLayout::capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<WaylandKeyLayout*>(data);
    // Capabilities can be announced repeatedly; the keyboard is requested once, at the first
    // announcement that includes one.
    if (self->keyboard_ || !(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
        return;
    }
    // The keymap, and the layout in use from the modifiers that come while we have the focus.
    static const wl_keyboard_listener keyboardListener{
        &WaylandKeyLayout::keymap, &WaylandKeyLayout::enter,     &WaylandKeyLayout::leave,
        &WaylandKeyLayout::key,    &WaylandKeyLayout::modifiers, &WaylandKeyLayout::repeatInfo,
    };
    self->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
}

void WaylandKeyLayout::seatName(void*, wl_seat*, const char*) {}

// The descriptor belongs to the receiver, so each path closes it. A keymap that can't be mapped or
// compiled leaves the previous one in use.
void WaylandKeyLayout::keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd,
                              uint32_t size) {
    auto* self = static_cast<WaylandKeyLayout*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    // The compositor shares the keymap's text, ending in a NUL, read-only.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    const auto* characters = static_cast<const char*>(text);
    xkb_keymap* keymap =
        self->context_
            ? xkb_keymap_new_from_buffer(self->context_, characters, strnlen(characters, size),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : nullptr;
    munmap(text, size);
    if (!keymap) {
        return;
    }
    // The old keymap is released only now that its replacement has compiled; on the first one this
    // is null, which the call accepts.
    xkb_keymap_unref(self->keymap_);
    self->keymap_ = keymap;
    // The same group can mean another layout in the new keymap, so it is resolved again. The
    // signal goes out even if the number stays the same, since the key names may differ.
    self->layout_ = effectiveLayout(keymap, self->group_);
    emit self->keymapChanged();
}

// The focus, the keys and their repetition are the business of the window that has the focus.
void WaylandKeyLayout::enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void WaylandKeyLayout::leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void WaylandKeyLayout::key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void WaylandKeyLayout::repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

// Only the group matters here, as names are looked up by layout and code, not by the modifiers
// held.
void WaylandKeyLayout::modifiers(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t,
                                 uint32_t group) {
    static_cast<WaylandKeyLayout*>(data)->useGroup(group);
}
