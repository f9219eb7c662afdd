#pragma once

#include "platform/KeyLayout.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
struct wl_display;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;

// Key names from the keymap a Wayland compositor sends, for a session without X11, where no
// X server says what the keys are. A connection of its own to the compositor binds the seat's
// keyboard: the compositor sends the keymap at once and again whenever the user changes it.
// Names come from the keymap's first layout: the layout in use comes only with key events,
// which the compositor sends to the program with the focus, and no window of ours is on this
// connection.
class WaylandKeyLayout final : public QObject, public KeyLayout {
    Q_OBJECT
public:
    // Connects to `display` (a socket name or path, as WAYLAND_DISPLAY holds it; empty: the
    // session's). Absent when no compositor answers or its seat has no keyboard.
    static std::unique_ptr<WaylandKeyLayout> connect(const QString& display = {});
    ~WaylandKeyLayout() override;

    QString keyLabel(int evdevCode) const override;
    QString keysymName(int evdevCode) const override;

    // Whether a keymap has arrived.
    bool hasKeymap() const { return keymap_ != nullptr; }

signals:
    void keymapChanged();

private:
    explicit WaylandKeyLayout(wl_display* display);
    void readEvents();

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    static void capabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void seatName(void* data, wl_seat* seat, const char* name);
    static void keymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd,
                       uint32_t size);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};
