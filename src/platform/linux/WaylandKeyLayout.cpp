#include "platform/linux/WaylandKeyLayout.h"

#include "platform/linux/XkbKeyNames.h"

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

}  // namespace

std::unique_ptr<WaylandKeyLayout> WaylandKeyLayout::connect(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    wl_display* connection = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!connection) {
        return nullptr;
    }
    std::unique_ptr<WaylandKeyLayout> layout(new WaylandKeyLayout(connection));
    // Three round trips: the globals, the seat's capabilities, the keyboard's keymap.
    for (int trip = 0; trip < 3; ++trip) {
        if (wl_display_roundtrip(connection) < 0) {
            return nullptr;
        }
    }
    if (!layout->keyboard_) {
        return nullptr;
    }
    // From here on the compositor's later keymaps are read on the event loop.
    layout->notifier_ =
        new QSocketNotifier(wl_display_get_fd(connection), QSocketNotifier::Read, layout.get());
    QObject::connect(layout->notifier_, &QSocketNotifier::activated, layout.get(),
                     &WaylandKeyLayout::readEvents);
    return layout;
}

WaylandKeyLayout::WaylandKeyLayout(wl_display* display)
    : display_(display), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    static const wl_registry_listener registryListener{&WaylandKeyLayout::global,
                                                       &WaylandKeyLayout::globalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
}

WaylandKeyLayout::~WaylandKeyLayout() {
    delete notifier_;
    if (keyboard_) {
        wl_keyboard_destroy(keyboard_);
    }
    if (seat_) {
        wl_seat_destroy(seat_);
    }
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

QString WaylandKeyLayout::keyLabel(int evdevCode) const {
    return XkbKeyNames::of(keymap_, 0, evdevCode).label;
}

QString WaylandKeyLayout::keysymName(int evdevCode) const {
    return XkbKeyNames::of(keymap_, 0, evdevCode).keysym;
}

void WaylandKeyLayout::readEvents() {
    if (wl_display_dispatch(display_) < 0) {
        // The compositor has gone: keep the last keymap, stop listening.
        notifier_->setEnabled(false);
        return;
    }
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
    self->seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    wl_seat_add_listener(self->seat_, &seatListener, self);
}

void WaylandKeyLayout::globalRemove(void*, wl_registry*, uint32_t) {}

void WaylandKeyLayout::capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<WaylandKeyLayout*>(data);
    if (self->keyboard_ || !(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
        return;
    }
    // Only the keymap matters; the other events go to the program with the focus.
    static const wl_keyboard_listener keyboardListener{
        &WaylandKeyLayout::keymap,
        [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
        [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, int32_t, int32_t) {},
    };
    self->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
}

void WaylandKeyLayout::seatName(void*, wl_seat*, const char*) {}

void WaylandKeyLayout::keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd,
                              uint32_t size) {
    auto* self = static_cast<WaylandKeyLayout*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    // The compositor shares the keymap's text, ending in a NUL, read-only.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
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
    xkb_keymap_unref(self->keymap_);
    self->keymap_ = keymap;
    emit self->keymapChanged();
}
