#include "KeyLayoutRows.h"
#include "platform/linux/WaylandKeyLayout.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QtTest>

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <cstring>

#include <signal.h>

namespace {

// What Qt is to the application on Wayland: a connection of the application's own, with a window
// (a surface) that the compositor gives the keyboard focus, its events read on the event loop.
class AppConnection {
public:
    explicit AppConnection(const QString& socket)
        : display_(wl_display_connect(socket.toLocal8Bit().constData())) {
        if (!display_) {
            return;
        }
        static const wl_registry_listener listener{
            [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
                auto* self = static_cast<AppConnection*>(data);
                if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
                    self->compositor_ = static_cast<wl_compositor*>(
                        wl_registry_bind(registry, name, &wl_compositor_interface, 1));
                }
            },
            [](void*, wl_registry*, uint32_t) {
            }};
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &listener, this);
        wl_display_roundtrip(display_);
        notifier_ =
            std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                         [this] { wl_display_dispatch(display_); });
    }
    ~AppConnection() {
        notifier_.reset();
        if (surface_) {
            wl_surface_destroy(surface_);
        }
        if (compositor_) {
            wl_compositor_destroy(compositor_);
        }
        if (registry_) {
            wl_registry_destroy(registry_);
        }
        if (display_) {
            wl_display_disconnect(display_);
        }
    }

    wl_display* display() const { return display_; }

    // Shows a window: the compositor gives it the keyboard focus.
    bool showWindow() {
        if (!compositor_) {
            return false;
        }
        surface_ = wl_compositor_create_surface(compositor_);
        return wl_display_flush(display_) >= 0;
    }

private:
    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_surface* surface_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

// The keys named by the keymap a Wayland compositor sends, and by the layout of it in use: a
// fake compositor in a process of its own offers a seat with a keyboard, the keymap of the
// layouts it is started with, and a surface that takes the focus.
class TestWaylandKeyLayout : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        compositor_.kill();
        compositor_.waitForFinished();
    }

    // On the connection of the application's window, which has the focus.
    void namesKeysByTheLayoutInUse_data() { addKeyLayoutRows(); }
    void namesKeysByTheLayoutInUse() {
        QFETCH(QString, layout);
        QFETCH(int, group);
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(QString, keysym);
        QVERIFY(startCompositor({layout + QStringLiteral(":%1").arg(group)}));
        AppConnection app(socket_);
        QVERIFY(app.showWindow());
        const auto names = WaylandKeyLayout::onConnection(app.display());
        QVERIFY(names);
        QVERIFY(names->hasKeymap());
        QCOMPARE(names->keyLabel(key), label);
        QCOMPARE(names->keysymName(key), keysym);
    }

    // The layout in use comes once a window of ours has the focus, and again whenever the user
    // switches layouts; each time the keys are named anew.
    void followsTheLayoutInUse() {
        QVERIFY(startCompositor({"us,de:1"}));
        AppConnection app(socket_);
        const auto names = WaylandKeyLayout::onConnection(app.display());
        QVERIFY(names);
        QSignalSpy changed(names.get(), &WaylandKeyLayout::keymapChanged);
        // No window has the focus yet: nothing says which layout is in use.
        QCOMPARE(names->keyLabel(KEY_Y), QStringLiteral("y"));
        QVERIFY(app.showWindow());
        QTRY_COMPARE(names->keyLabel(KEY_Y), QStringLiteral("z"));
        QCOMPARE(names->keysymName(KEY_Y), QStringLiteral("z"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(::kill(pid_t(compositor_.processId()), SIGUSR2), 0);
        QTRY_COMPARE(names->keyLabel(KEY_Y), QStringLiteral("y"));
        QCOMPARE(changed.size(), 2);
    }

    // A connection of its own has no window, so it is never told the layout in use: its names
    // come from the keymap's first layout.
    void ownConnectionNamesByTheFirstLayout() {
        const auto names = start({"us,de:1"});
        QVERIFY(names);
        QCOMPARE(names->keyLabel(KEY_Y), QStringLiteral("y"));
    }

    // The compositor sends a new keymap when the user changes the layouts.
    void followsANewKeymap() {
        const auto names = start({"us", "de"});
        QVERIFY(names);
        QSignalSpy changed(names.get(), &WaylandKeyLayout::keymapChanged);
        QCOMPARE(names->keyLabel(KEY_Y), QStringLiteral("y"));
        QCOMPARE(::kill(pid_t(compositor_.processId()), SIGUSR1), 0);
        QTRY_COMPARE(names->keyLabel(KEY_Y), QStringLiteral("z"));
        QCOMPARE(changed.size(), 1);
    }

    void noCompositor() {
        QVERIFY(!WaylandKeyLayout::connectToCompositor(QStringLiteral("meterwick-none")));
    }

private:
    // Starts the compositor with `keymaps` and waits until it listens.
    bool startCompositor(const QStringList& keymaps) {
        socket_ = QStringLiteral("meterwick-seat-%1").arg(++sockets_);
        compositor_.setProcessChannelMode(QProcess::ForwardedChannels);
        compositor_.start(QStringLiteral(MW_FAKE_WAYLAND_SEAT), QStringList{socket_} + keymaps);
        if (!compositor_.waitForStarted()) {
            return false;
        }
        return QTest::qWaitFor([&] {
                   wl_display* probe = wl_display_connect(socket_.toLocal8Bit().constData());
                   if (probe) {
                       wl_display_disconnect(probe);
                   }
                   return probe != nullptr || compositor_.state() == QProcess::NotRunning;
               }) &&
               compositor_.state() == QProcess::Running;
    }

    // The compositor with `keymaps`, and key names on a connection of their own.
    std::unique_ptr<WaylandKeyLayout> start(const QStringList& keymaps) {
        return startCompositor(keymaps) ? WaylandKeyLayout::connectToCompositor(socket_) : nullptr;
    }

    QProcess compositor_;
    QString socket_;
    int sockets_ = 0;
};

QTEST_GUILESS_MAIN(TestWaylandKeyLayout)
#include "tst_waylandkeylayout.moc"
