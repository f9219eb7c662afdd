#pragma once

#include "platform/KeyLayout.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
struct wl_array;
struct wl_display;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// Key names from the keymap a Wayland compositor sends, for a session without X11, where no
// X server says what the keys are. It binds the seat's keyboard: the compositor sends the
// keymap at once and again whenever the user changes it. A keymap may hold several layouts;
// which one is in use the compositor tells only the program that has the keyboard focus, with
// the keyboard's modifiers. So on the connection the application's windows use, the names follow
// the layout in use (the last one told while a window of ours had the focus); on a connection of
// its own they come from the keymap's first layout.
class WaylandKeyLayout final : public QObject, public KeyLayout {
    Q_OBJECT
public:
    // On the connection Qt draws the application's windows on, when it draws on Wayland; else
    // on a connection of its own to the session's compositor. Absent as `connectToCompositor`.
    static std::unique_ptr<WaylandKeyLayout> forApplication();
    // On `display`, a connection that stays open while this lives and whose events its owner
    // reads and dispatches (Qt's own). Absent when the seat has no keyboard.
    static std::unique_ptr<WaylandKeyLayout> onConnection(wl_display* display);
    // Connects to `display` (a socket name or path, as WAYLAND_DISPLAY holds it; empty: the
    // session's) and reads its events on the event loop. Absent when no compositor answers or
    // its seat has no keyboard.
    static std::unique_ptr<WaylandKeyLayout> connectToCompositor(const QString& display = {});
    ~WaylandKeyLayout() override;

    QString keyLabel(int evdevCode) const override;
    QString keysymName(int evdevCode) const override;

    // Whether a keymap has arrived.
    bool hasKeymap() const { return keymap_ != nullptr; }
    // The layout of the keymap that names the keys (0: the first).
    quint32 layout() const { return layout_; }

signals:
    // A new keymap arrived, or another of its layouts came into use: keys may have new names.
    void keymapChanged();

private:
    WaylandKeyLayout(wl_display* display, bool ownsDisplay);
    bool bindKeyboard();
    void readEvents();
    // Takes the layout the compositor says is in use (`group`) into account.
    void useGroup(quint32 group);

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    static void capabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void seatName(void* data, wl_seat* seat, const char* name);
    static void keymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd,
                       uint32_t size);
    static void enter(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface,
                      wl_array* keys);
    static void leave(void* data, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface);
    static void key(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t time, uint32_t key,
                    uint32_t state);
    static void modifiers(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t depressed,
                          uint32_t latched, uint32_t locked, uint32_t group);
    static void repeatInfo(void* data, wl_keyboard* keyboard, int32_t rate, int32_t delay);

    wl_display* display_;
    bool ownsDisplay_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    quint32 group_ = 0;   // as the compositor last said it
    quint32 layout_ = 0;  // the group as the keymap reads it (it may wrap or clamp)
    QSocketNotifier* notifier_ = nullptr;
};
