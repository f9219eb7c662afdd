// A stand-in for a desktop's tray: owns org.kde.StatusNotifierWatcher on the session bus and
// keeps the list of items that register, dropping an item when its bus name goes away. It runs
// as a process of its own, as a real tray does.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QStringList>

#include <cstdio>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    FakeStatusNotifierWatcher()
        : names_(QString(), QDBusConnection::sessionBus(),
                 QDBusServiceWatcher::WatchForUnregistration) {
        connect(&names_, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString& service) {
                    names_.removeWatchedService(service);
                    if (items_.removeAll(service) > 0) {
                        emit StatusNotifierItemUnregistered(service);
                    }
                });
    }

    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        // Items may give their object path instead of a name; the sender is the name then.
        const QString name = service.startsWith(QLatin1Char('/')) ? message().service() : service;
        if (!items_.contains(name)) {
            items_.append(name);
            names_.addWatchedService(name);
            emit StatusNotifierItemRegistered(name);
        }
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QDBusServiceWatcher names_;
    QStringList items_;
};

int main(int argc, char* argv[]) {
    // Ends with the test that started it, even one that crashed: a tray left behind would keep
    // the test's output open and its runner waiting.
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) {
        return 1;
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeStatusNotifierWatcher watcher;
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllContents) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "fake watcher: cannot take the bus name\n");
        return 1;
    }
    return QCoreApplication::exec();
}

#include "FakeStatusNotifierWatcher.moc"
