#pragma once

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Openbox on the test's own X server, as a desktop's window manager: it frames, places and
// stacks windows and keeps their _NET_WM_STATE. Its files go to a folder of its own. With the
// X11 facts a test reads back from the server, whatever the application believes.
class RealWindowManager {
public:
    ~RealWindowManager() { stop(); }

    // Starts openbox and waits until it has taken the screen.
    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            env.insert(QString::fromLatin1(name), home_.path());
        }
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(QStringLiteral("openbox"), {});
        QVERIFY2(process_.waitForStarted(), "openbox is needed (scripts/packages.txt)");
        QTRY_VERIFY_WITH_TIMEOUT(running(), 20000);
    }

    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }

    // Whether a window manager has announced itself on the root window.
    static bool running() {
        return !property(root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
    }

    // The states the window manager holds for `window`, by their atom names.
    static QStringList states(WId window) {
        QStringList names;
        for (uint32_t atom : property(xcb_window_t(window), "_NET_WM_STATE", XCB_ATOM_ATOM)) {
            const std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
                xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), atom),
                                        nullptr),
                &std::free);
            if (reply) {
                names.append(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                                 xcb_get_atom_name_name_length(reply.get())));
            }
        }
        return names;
    }

    // Where `window` is on the X server, in device pixels, and the frame the window manager
    // draws around it (_NET_FRAME_EXTENTS; none for a frameless window).
    static QRect geometry(WId window) {
        xcb_connection_t* x = connection();
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(x, xcb_get_geometry(x, xcb_window_t(window)), nullptr),
            &std::free);
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(
                x, xcb_translate_coordinates(x, xcb_window_t(window), root(), 0, 0), nullptr),
            &std::free);
        if (!size || !origin) {
            return {};
        }
        return QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    }
    static QRect frame(WId window) {
        const std::vector<uint32_t> extents =
            property(xcb_window_t(window), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        const QRect client = geometry(window);
        if (extents.size() != 4) {
            return client;
        }
        return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]),
                               int(extents[3]));
    }
    // Whether the window manager holds `window` as shown (ICCCM's normal state). Once it has let
    // a hidden window go, a new showing starts afresh; one shown before that may be taken for
    // the window being let go.
    static bool managedAsShown(WId window) {
        const std::vector<uint32_t> state =
            property(xcb_window_t(window), "WM_STATE", atom("WM_STATE"));
        return !state.empty() && state[0] == 1;
    }
    // The desktop's work area (_NET_WORKAREA of the first desktop), in device pixels.
    static QRect workArea() {
        const std::vector<uint32_t> area = property(root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
        if (area.size() < 4) {
            return {};
        }
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    }

private:
    static xcb_connection_t* connection() {
        return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    }
    static xcb_window_t root() {
        return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    }
    static xcb_atom_t atom(const char* name) {
        xcb_connection_t* x = connection();
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }
    static std::vector<uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type) {
        xcb_connection_t* x = connection();
        const xcb_atom_t named = atom(name);
        if (named == XCB_ATOM_NONE) {
            return {};
        }
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(x, xcb_get_property(x, 0, window, named, type, 0, 1024),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32 || reply->type != type) {
            return {};
        }
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }

    QTemporaryDir home_;
    QProcess process_;
};
