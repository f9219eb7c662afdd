#pragma once

// The application as start-up leaves it, in a private world, and the D-Bus calls a tray host
// and other programs make to it. For tests that run with a private session bus.
#include "FakeToolReaders.h"
#include "FakeWorkspace.h"
#include "StoreTestKit.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/TrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <functional>

inline const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// The application as start-up leaves it, in a private world; `configure` changes the settings
// it starts with; `antigravity` puts Antigravity's traces in the home folder first.
struct App {
    explicit App(bool onboarded = true, const std::function<void(Defaults&)>& configure = {},
                 bool antigravity = false) {
        if (antigravity) {
            world.writeHomeFile(QStringLiteral(".gemini/antigravity/daemon/x"), "x");
        }
        if (onboarded) {
            world.defaults->setBoolean(QStringLiteral("onboardingDone"), true);
        }
        // The icon downloads stay on this machine (nothing listens there).
        world.defaults->setString(QStringLiteral("serviceAddress.faviconService"),
                                  QStringLiteral("http://127.0.0.1:9"));
        if (configure) {
            configure(*world.defaults);
        }
        // Readers that find nothing: only how often they are asked matters here.
        auto fake = std::make_unique<FakeToolReaders>(world.clock, readerCalls);
        fake->setDefaults(LimitsResult::success({}));
        readers = fake.get();
        services = std::make_unique<AppServices>(*world.env, std::make_unique<FakeWorkspace>(),
                                                 std::move(fake));
        delegate = std::make_unique<AppDelegate>(*world.env, *services);
        delegate->applicationDidFinishLaunching();
    }
    ~App() { delegate.reset(); }

    const StatusNotifierItem& item() const { return *delegate->trayIcon()->statusNotifierItem(); }

    TestEnvironment world;
    QStringList readerCalls;
    FakeToolReaders* readers = nullptr;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppDelegate> delegate;
};

inline QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

inline bool watcherRunning() {
    return bus().interface()->isServiceRegistered(kWatcher).value();
}

// A property of the watcher; it runs in another process, so a blocking call is safe.
inline QVariant watcherProperty(const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << name;
    const QDBusMessage reply = bus().call(get);
    if (reply.arguments().isEmpty()) {
        return {};
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

// The items the watcher knows.
inline QStringList registeredItems() {
    return watcherProperty(QStringLiteral("RegisteredStatusNotifierItems")).toStringList();
}

// Runs dbus-send as another program would, keeping our event loop running meanwhile (the call
// may be answered by this very process). Returns what it printed.
inline QByteArray dbusSend(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("dbus-send"),
                  QStringList{QStringLiteral("--session")} + arguments);
    if (!process.waitForStarted()) {
        return {};
    }
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
    }
    return process.readAllStandardOutput() + process.readAllStandardError();
}

inline QByteArray callItem(const App& app, const QString& method, const QStringList& arguments) {
    return dbusSend(QStringList{QStringLiteral("--print-reply"),
                                QStringLiteral("--dest=") + app.item().serviceName(),
                                StatusNotifierItem::kObjectPath,
                                QStringLiteral("org.kde.StatusNotifierItem.") + method} +
                    arguments);
}

// How a tray host names the place of a click: in the screens' device pixels (KDE), or in the
// logical pixels of its toolkit scaled by 2 (xfce4-panel under GDK_SCALE=2), whatever the
// application's own scale.
enum class HostPixels { device, toolkitScaledBy2 };

// A click on the item as a host on X11 makes it: the pointer is on the item, at `where` in the
// application's logical pixels, and the call names that place in the host's unit.
inline void clickItem(const App& app, const QString& method, QPoint where, HostPixels unit) {
    QScreen* screen = QGuiApplication::screenAt(where);
    QVERIFY(screen != nullptr);
    QCursor::setPos(screen, where);
    QTRY_COMPARE(QCursor::pos(screen), where);
    const QPoint corner = screen->geometry().topLeft();
    const QPoint device = corner + (where - corner) * screen->devicePixelRatio();
    const QPoint sent = unit == HostPixels::device ? device : device / 2;
    callItem(app, method,
             {QStringLiteral("int32:%1").arg(sent.x()), QStringLiteral("int32:%1").arg(sent.y())});
}

// A tray of our own (the fake StatusNotifierWatcher), in a separate process as a desktop's is.
class FakeTray {
public:
    ~FakeTray() { stop(); }

    // `arguments` make it a tray that drops what it accepts (see FakeStatusNotifierWatcher.cpp).
    void start(const QStringList& arguments = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral(MW_FAKE_WATCHER), arguments);
        QVERIFY(process_.waitForStarted());
        QTRY_VERIFY(watcherRunning());
    }

    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
        QTRY_VERIFY(!watcherRunning());
    }

private:
    QProcess process_;
};
