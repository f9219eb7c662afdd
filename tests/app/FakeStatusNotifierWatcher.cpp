// A stand-in for a desktop's tray: owns org.kde.StatusNotifierWatcher on the session bus and
// keeps the list of items that register, dropping an item when its bus name goes away. It runs
// as a process of its own, as a real tray does.
//
// Flags make it a tray that drops items it has just accepted, as GNOME Shell's AppIndicator
// extension can: `--drop=N` (or `--drop=always`) drops each of the first N items it accepts,
// right after its answer (or, with `--before-answer`, before it); `--announce=signal`, `list` or
// `both` is how it tells of items coming and going: its signals, the PropertiesChanged of its
// list (as GNOME's extension also does), or both; `--names=path` names items by bus name and
// object path, as KDE's and xfce4-panel's watchers do, instead of by bus name alone; `--refuse`
// answers every offer with an error.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <limits>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString kInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");

struct Options {
    int drops = 0;
    bool beforeAnswer = false;
    bool announceSignals = true;
    bool announceList = false;
    bool withPath = false;
    bool refuse = false;
};

bool parse(const QStringList& arguments, Options& options) {
    for (const QString& argument : arguments) {
        const QString value = argument.section(QLatin1Char('='), 1);
        if (argument.startsWith(QLatin1String("--drop="))) {
            bool number = false;
            options.drops = value == QLatin1String("always") ? std::numeric_limits<int>::max()
                                                             : value.toInt(&number);
            if (value != QLatin1String("always") && !number) {
                return false;
            }
        } else if (argument == QLatin1String("--before-answer")) {
            options.beforeAnswer = true;
        } else if (argument.startsWith(QLatin1String("--announce="))) {
            options.announceSignals = value != QLatin1String("list");
            options.announceList = value != QLatin1String("signal");
        } else if (argument == QLatin1String("--names=path")) {
            options.withPath = true;
        } else if (argument == QLatin1String("--refuse")) {
            options.refuse = true;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    // The fake's own, for tests: how many offers it has been made.
    Q_PROPERTY(int Offers READ offers)

public:
    explicit FakeStatusNotifierWatcher(const Options& options)
        : options_(options),
          names_(QString(), QDBusConnection::sessionBus(),
                 QDBusServiceWatcher::WatchForUnregistration) {
        connect(&names_, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString& service) { drop(service); });
    }

    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    int offers() const { return offers_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        ++offers_;
        // Items may give their object path instead of a name; the sender is the name then.
        const QString name = service.startsWith(QLatin1Char('/')) ? message().service() : service;
        if (options_.refuse) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no room for this item"));
            return;
        }
        if (options_.drops == 0) {
            add(name);
            return;
        }
        --options_.drops;
        add(name);
        if (options_.beforeAnswer) {
            drop(name);
            return;
        }
        // The answer goes out first, the drop straight after it.
        setDelayedReply(true);
        connection().send(message().createReply());
        drop(name);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QString entry(const QString& name) const {
        return options_.withPath ? name + QStringLiteral("/StatusNotifierItem") : name;
    }

    void add(const QString& name) {
        if (items_.contains(entry(name))) {
            return;
        }
        items_.append(entry(name));
        names_.addWatchedService(name);
        if (options_.announceSignals) {
            emit StatusNotifierItemRegistered(entry(name));
        }
        announceItems();
    }

    void drop(const QString& name) {
        names_.removeWatchedService(name);
        if (items_.removeAll(entry(name)) == 0) {
            return;
        }
        if (options_.announceSignals) {
            emit StatusNotifierItemUnregistered(entry(name));
        }
        announceItems();
    }

    void announceItems() {
        if (!options_.announceList) {
            return;
        }
        QDBusMessage changed =
            QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        changed << kInterface
                << QVariantMap{{QStringLiteral("RegisteredStatusNotifierItems"), items_}}
                << QStringList();
        QDBusConnection::sessionBus().send(changed);
    }

    Options options_;
    QDBusServiceWatcher names_;
    QStringList items_;
    int offers_ = 0;
};

int main(int argc, char* argv[]) {
    // Ends with the test that started it, even one that crashed: a tray left behind would keep
    // the test's output open and its runner waiting.
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) {
        return 1;
    }
    QCoreApplication app(argc, argv);
    Options options;
    if (!parse(QCoreApplication::arguments().mid(1), options)) {
        std::fprintf(stderr, "fake watcher: unknown flags\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeStatusNotifierWatcher watcher(options);
    if (!bus.registerObject(kPath, &watcher, QDBusConnection::ExportAllContents) ||
        !bus.registerService(kInterface)) {
        std::fprintf(stderr, "fake watcher: cannot take the bus name\n");
        return 1;
    }
    return QCoreApplication::exec();
}

#include "FakeStatusNotifierWatcher.moc"
