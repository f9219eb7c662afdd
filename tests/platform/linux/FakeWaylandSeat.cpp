// A Wayland compositor as far as a keyboard goes, as a separate program: it offers one seat with
// a keyboard and sends each keyboard bound the keymap named on its command line, compiled by
// xkbcommon from the system's keyboard data as a compositor does. A keymap may hold several
// layouts ("us,de") and name the one in use (":1", German); the compositor tells that layout, as
// the group of the keyboard's modifiers, only to the program with the keyboard focus: the one
// that made the newest surface. SIGUSR1 switches to the next keymap named and sends it again, as
// when the user changes the layouts; SIGUSR2 brings the keymap's next layout into use.
//
//   fake_wayland_seat SOCKET LAYOUT[,LAYOUT…][:GROUP] [LAYOUT[,LAYOUT…][:GROUP]…]
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Keymap {
    std::string layouts;  // "us,de"
    uint32_t group = 0;   // the layout in use when the keymap comes
};

struct Compositor {
    wl_display* display = nullptr;
    xkb_context* context = nullptr;
    std::vector<Keymap> keymaps;
    std::size_t current = 0;
    uint32_t group = 0;
    std::vector<wl_resource*> keyboards;
    wl_resource* focus = nullptr;  // the surface with the keyboard focus
};

Compositor compositor;

Keymap parse(const std::string& argument) {
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos) {
        return {argument, 0};
    }
    return {argument.substr(0, colon),
            static_cast<uint32_t>(std::strtoul(argument.c_str() + colon + 1, nullptr, 10))};
}

uint32_t layoutCount() {
    const std::string& layouts = compositor.keymaps.at(compositor.current).layouts;
    return static_cast<uint32_t>(std::count(layouts.begin(), layouts.end(), ',') + 1);
}

void sendKeymap(wl_resource* keyboard) {
    const std::string& layouts = compositor.keymaps.at(compositor.current).layouts;
    const xkb_rule_names names{"evdev", "pc105", layouts.c_str(), "", ""};
    xkb_keymap* keymap =
        xkb_keymap_new_from_names(compositor.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    if (!text) {
        std::fprintf(stderr, "fake_wayland_seat: no keymap for %s\n", layouts.c_str());
        xkb_keymap_unref(keymap);
        return;
    }
    const std::size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
        wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                static_cast<uint32_t>(size));
    }
    if (fd >= 0) {
        close(fd);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
}

bool focused(wl_resource* keyboard) {
    return compositor.focus &&
           wl_resource_get_client(keyboard) == wl_resource_get_client(compositor.focus);
}

void sendModifiers(wl_resource* keyboard) {
    wl_keyboard_send_modifiers(keyboard, wl_display_next_serial(compositor.display), 0, 0, 0,
                               compositor.group);
}

void sendEnter(wl_resource* keyboard) {
    wl_array keys;
    wl_array_init(&keys);
    wl_keyboard_send_enter(keyboard, wl_display_next_serial(compositor.display), compositor.focus,
                           &keys);
    wl_array_release(&keys);
    sendModifiers(keyboard);
}

void setFocus(wl_resource* surface) {
    for (wl_resource* keyboard : compositor.keyboards) {
        if (focused(keyboard)) {
            wl_keyboard_send_leave(keyboard, wl_display_next_serial(compositor.display),
                                   compositor.focus);
        }
    }
    compositor.focus = surface;
    for (wl_resource* keyboard : compositor.keyboards) {
        if (focused(keyboard)) {
            sendEnter(keyboard);
        }
    }
}

void release(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

void forgetKeyboard(wl_resource* keyboard) {
    std::erase(compositor.keyboards, keyboard);
}

const struct wl_keyboard_interface kKeyboard { release };

void getKeyboard(wl_client* client, wl_resource* seat, uint32_t id) {
    wl_resource* keyboard =
        wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(seat), id);
    wl_resource_set_implementation(keyboard, &kKeyboard, nullptr, forgetKeyboard);
    compositor.keyboards.push_back(keyboard);
    sendKeymap(keyboard);
    if (focused(keyboard)) {
        sendEnter(keyboard);
    }
}

void noDevice(wl_client*, wl_resource*, uint32_t) {}

const struct wl_seat_interface kSeat { noDevice, getKeyboard, noDevice, release };

void bindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* seat = wl_resource_create(client, &wl_seat_interface, int(version), id);
    wl_resource_set_implementation(seat, &kSeat, nullptr, nullptr);
    wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_KEYBOARD);
    if (version >= WL_SEAT_NAME_SINCE_VERSION) {
        wl_seat_send_name(seat, "seat0");
    }
}

// Surfaces are only there to have the focus: nothing is drawn.
const struct wl_surface_interface kSurface { .destroy = release };

void forgetSurface(wl_resource* surface) {
    // Its client has let it go: nothing to tell.
    if (compositor.focus == surface) {
        compositor.focus = nullptr;
    }
}

void createSurface(wl_client* client, wl_resource* owner, uint32_t id) {
    wl_resource* surface =
        wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(owner), id);
    wl_resource_set_implementation(surface, &kSurface, nullptr, forgetSurface);
    setFocus(surface);
}

const struct wl_region_interface kRegion { .destroy = release };

void createRegion(wl_client* client, wl_resource* owner, uint32_t id) {
    wl_resource* region =
        wl_resource_create(client, &wl_region_interface, wl_resource_get_version(owner), id);
    wl_resource_set_implementation(region, &kRegion, nullptr, nullptr);
}

const struct wl_compositor_interface kCompositor { createSurface, createRegion };

void bindCompositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, int(version), id);
    wl_resource_set_implementation(resource, &kCompositor, nullptr, nullptr);
}

int nextKeymap(int, void*) {
    compositor.current = (compositor.current + 1) % compositor.keymaps.size();
    compositor.group = compositor.keymaps.at(compositor.current).group;
    for (wl_resource* keyboard : compositor.keyboards) {
        sendKeymap(keyboard);
        if (focused(keyboard)) {
            sendModifiers(keyboard);
        }
    }
    return 0;
}

int nextLayout(int, void*) {
    compositor.group = (compositor.group + 1) % layoutCount();
    for (wl_resource* keyboard : compositor.keyboards) {
        if (focused(keyboard)) {
            sendModifiers(keyboard);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fake_wayland_seat SOCKET LAYOUT[,LAYOUT…][:GROUP] […]\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        compositor.keymaps.push_back(parse(argv[i]));
    }
    compositor.group = compositor.keymaps.front().group;
    compositor.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    compositor.display = wl_display_create();
    if (!compositor.context || !compositor.display ||
        wl_display_add_socket(compositor.display, argv[1]) != 0) {
        return 1;
    }
    wl_global_create(compositor.display, &wl_seat_interface, 5, nullptr, bindSeat);
    wl_global_create(compositor.display, &wl_compositor_interface, 1, nullptr, bindCompositor);
    wl_event_loop* loop = wl_display_get_event_loop(compositor.display);
    wl_event_loop_add_signal(loop, SIGUSR1, nextKeymap, nullptr);
    wl_event_loop_add_signal(loop, SIGUSR2, nextLayout, nullptr);
    wl_display_run(compositor.display);
    return 0;
}
