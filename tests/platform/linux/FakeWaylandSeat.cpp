// A Wayland compositor as far as a keyboard goes, as a separate program: it offers one seat with
// a keyboard and sends each keyboard bound the keymap of the layout named on its command line,
// compiled by xkbcommon from the system's keyboard data as a compositor does. SIGUSR1 switches
// to the next layout named and sends its keymap again, as when the user changes the layout.
//
//   fake_wayland_seat SOCKET LAYOUT [LAYOUT…]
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

struct Compositor {
    wl_display* display = nullptr;
    xkb_context* context = nullptr;
    std::vector<std::string> layouts;
    std::size_t current = 0;
    std::vector<wl_resource*> keyboards;
};

Compositor compositor;

void sendKeymap(wl_resource* keyboard) {
    const std::string& layout = compositor.layouts.at(compositor.current);
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), "", ""};
    xkb_keymap* keymap =
        xkb_keymap_new_from_names(compositor.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    if (!text) {
        std::fprintf(stderr, "fake_wayland_seat: no keymap for %s\n", layout.c_str());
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

int nextLayout(int, void*) {
    compositor.current = (compositor.current + 1) % compositor.layouts.size();
    for (wl_resource* keyboard : compositor.keyboards) {
        sendKeymap(keyboard);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fake_wayland_seat SOCKET LAYOUT [LAYOUT…]\n");
        return 2;
    }
    compositor.layouts.assign(argv + 2, argv + argc);
    compositor.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    compositor.display = wl_display_create();
    if (!compositor.context || !compositor.display ||
        wl_display_add_socket(compositor.display, argv[1]) != 0) {
        return 1;
    }
    wl_global_create(compositor.display, &wl_seat_interface, 5, nullptr, bindSeat);
    wl_event_loop_add_signal(wl_display_get_event_loop(compositor.display), SIGUSR1, nextLayout,
                             nullptr);
    wl_display_run(compositor.display);
    return 0;
}
