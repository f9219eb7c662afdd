// Measures what the tray item costs the desktop's tray host: the CPU share of the host (and of
// any other process named, the session bus and the X server among them) over a watch without
// the item, with the item shown and calm, and with the item blinking at the critical level;
// beside them the share of this process. The watch without the item waits until the watched
// processes have settled. Meant to run on a desktop of its own, started by
// bench/tray-host-bench.sh. Prints one JSON line per watch.
#include "BenchProbes.h"
#include "StoreTestKit.h"
#include "SystemTime.h"
#include "platform/Clock.h"
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/TrayIcon.h"
#include "ui/kit/KitStyle.h"
#include "ui/menubar/StatusItem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>

#include <unistd.h>

namespace {

void print(const QJsonObject& line) {
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// The fields of /proc/PID/stat after the command name (which may hold spaces); empty when the
// process is gone.
QList<QByteArray> statFields(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// CPU time (user and system, all threads) of process `pid` and all its descendants so far, in
// milliseconds: a host may draw in helper processes of its own (xfce4-panel's plugins run in
// wrappers).
double treeCpuMs(qint64 pid) {
    std::map<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number) {
            continue;
        }
        const QList<QByteArray> fields = statFields(child);
        if (fields.size() > 1) {
            children[fields[1].toLongLong()].append(child);
        }
    }
    double total = 0;
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const qint64 next = pending.takeLast();
        const QList<QByteArray> fields = statFields(next);
        if (fields.size() >= 13) {
            total += (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 /
                     double(sysconf(_SC_CLK_TCK));
        }
        pending += children[next];
    }
    return total;
}

// Sleeps in the event loop for `seconds`, as the application does, and adds each watched
// process's share of one core (and this process's) to `line`.
void watch(double seconds, const std::map<QString, qint64>& processes, QJsonObject& line) {
    std::map<QString, double> before;
    for (const auto& [name, pid] : processes) {
        before[name] = treeCpuMs(pid);
    }
    QElapsedTimer wall;
    wall.start();
    const IdleCost own = idleFor(seconds);
    const double elapsedMs = double(wall.elapsed());
    for (const auto& [name, pid] : processes) {
        line.insert(name + QStringLiteral("CorePercent"),
                    (treeCpuMs(pid) - before[name]) * 100.0 / elapsedMs);
    }
    line.insert(QStringLiteral("appCorePercent"), own.cpuMs * 100.0 / elapsedMs);
    line.insert(QStringLiteral("seconds"), elapsedMs / 1000.0);
}

// Waits in the event loop until `done` holds or `seconds` have passed; whether it held.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// Waits until every watched process is idle, as far as a watch can tell: its share of a core
// over kSettleWindow seconds has stayed within kSettleBand percentage points (or a tenth of
// itself, for a busy process) over kSettleSamples windows in a row. A host that has just
// started still lays out, loads and draws; a baseline taken meanwhile is too high, and what the
// item adds then comes out too low, even below zero. Gives up after `limit` seconds; adds how
// long it waited and whether all settled to `line`.
void waitUntilSettled(const std::map<QString, qint64>& processes, double limit, QJsonObject& line) {
    constexpr double kSettleWindow = 3.0;
    constexpr int kSettleSamples = 3;
    // Three windows of three seconds read CPU time in ticks of 10 ms: 0.33 points a tick.
    constexpr double kSettleBand = 0.7;
    std::map<QString, QList<double>> shares;
    QElapsedTimer waited;
    waited.start();
    bool settled = false;
    while (!settled && waited.elapsed() < limit * 1000) {
        std::map<QString, double> before;
        for (const auto& [name, pid] : processes) {
            before[name] = treeCpuMs(pid);
        }
        QElapsedTimer window;
        window.start();
        waitUntil([] { return false; }, kSettleWindow);
        const double elapsedMs = double(window.elapsed());
        settled = true;
        for (const auto& [name, pid] : processes) {
            QList<double>& seen = shares[name];
            seen.append((treeCpuMs(pid) - before[name]) * 100.0 / elapsedMs);
            if (seen.size() < kSettleSamples) {
                settled = false;
                continue;
            }
            const QList<double> last = seen.mid(seen.size() - kSettleSamples);
            const auto [low, high] = std::minmax_element(last.cbegin(), last.cend());
            const double mean = std::accumulate(last.cbegin(), last.cend(), 0.0) / last.size();
            settled = settled && *high - *low <= std::max(kSettleBand, mean / 10);
        }
    }
    line.insert(QStringLiteral("settled"), settled);
    line.insert(QStringLiteral("settleSeconds"), double(waited.elapsed()) / 1000.0);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    KitStyle::install();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("How long each watch lasts."),
                      QStringLiteral("S"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("settle"),
                      QStringLiteral("How long to wait at most for the watched processes to "
                                     "settle before the watch without the item."),
                      QStringLiteral("S"), QStringLiteral("180")});
    parser.addOption({QStringLiteral("watch"),
                      QStringLiteral("A process to watch, as NAME=PID (repeatable); the first "
                                     "is the tray host."),
                      QStringLiteral("NAME=PID")});
    parser.process(app);
    const double seconds = std::max(0.2, parser.value(QStringLiteral("seconds")).toDouble());
    std::map<QString, qint64> processes;
    for (const QString& named : parser.values(QStringLiteral("watch"))) {
        const QStringList parts = named.split(QLatin1Char('='));
        if (parts.size() == 2) {
            processes[parts[0]] = parts[1].toLongLong();
        }
    }

    // The store runs on the system clock, so the blink runs in real time as in the application.
    SystemClock clock;
    StoreTestKit kit;
    useClock(kit, clock);
    UsageStore& store = kit.open();
    store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);

    QJsonObject without{{QStringLiteral("pass"), QStringLiteral("withoutItem")}};
    waitUntilSettled(processes, parser.value(QStringLiteral("settle")).toDouble(), without);
    watch(seconds, processes, without);
    print(without);

    // The item shown with nothing critical, then blinking.
    StoreTestKit::setLimits(store, QStringLiteral("claude"),
                            {StoreTestKit::bar(QStringLiteral("five_hour"), 50),
                             StoreTestKit::bar(QStringLiteral("seven_day"), 40)});
    TrayIcon tray(QDBusConnection::sessionBus(), clock);
    StatusItem item(store, tray, {});
    if (!waitUntil([&] { return tray.kind() == TrayIcon::Kind::statusNotifier; }, 20)) {
        std::fprintf(stderr, "no tray host took the item\n");
        return 1;
    }
    const StatusNotifierItem& sni = *tray.statusNotifierItem();
    QSignalSpy newIcons(sni.findChild<QDBusAbstractAdaptor*>(), SIGNAL(NewIcon()));
    int frames = 0;
    QObject::connect(&item.host().label(), &StatusLabel::needsDisplay, [&] { ++frames; });
    for (const bool critical : {false, true}) {
        StoreTestKit::setLimits(store, QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), critical ? 95 : 50),
                                 StoreTestKit::bar(QStringLiteral("seven_day"), 40)});
        // The host takes in the change before the watch.
        waitUntil([] { return false; }, 2);
        newIcons.clear();
        frames = 0;
        QJsonObject line{{QStringLiteral("pass"),
                          critical ? QStringLiteral("blinking") : QStringLiteral("calm")}};
        watch(seconds, processes, line);
        for (const auto& [name, pid] : processes) {
            const QString key = name + QStringLiteral("CorePercent");
            line.insert(name + QStringLiteral("AddedCorePercent"),
                        line.value(key).toDouble() - without.value(key).toDouble());
        }
        qsizetype bytes = 0;
        for (const SniPixmap& pixmap : sni.iconPixmaps()) {
            bytes += pixmap.bytes.size();
        }
        line.insert(QStringLiteral("frames"), frames);
        line.insert(QStringLiteral("newIcons"), int(newIcons.size()));
        line.insert(QStringLiteral("pixmaps"), int(sni.iconPixmaps().size()));
        line.insert(QStringLiteral("iconBytes"), int(bytes));
        print(line);
    }
    return 0;
}
