// Measures the tray label: how long the square icons at every size and the label's words take
// for the widest case, how long one blink frame takes, and what an idle label costs (timer
// events and CPU time) while nothing is critical; then the panel, the settings window and the
// welcome window. Prints one JSON line per pass.
#include "BenchProbes.h"
#include "PanelBench.h"
#include "SettingsBench.h"
#include "StoreTestKit.h"
#include "SystemTime.h"
#include "WelcomeBench.h"
#include "platform/linux/TrayIcon.h"
#include "ui/kit/KitStyle.h"
#include "ui/menubar/LabelBlink.h"
#include "ui/menubar/StatusItem.h"
#include "ui/menubar/TrayIconArt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void print(const QJsonObject& line) {
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Five tools, each with both numbers: the most the label ever shows.
MenuItems widest() {
    MenuItems items;
    const char* tools[] = {"claude", "codex", "gemini", "grok", "cursor"};
    double percent = 17;
    for (const char* tool : tools) {
        items.append({QString::fromLatin1(tool), percent});
        items.append({QString::fromLatin1(tool) + QStringLiteral("#week"), percent / 2 + 40});
        percent += 19;
    }
    return items;
}

// Median and worst of `repeat` runs of `work`, in milliseconds.
QJsonObject time(int repeat, const std::function<void()>& work) {
    std::vector<double> runs;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return {{QStringLiteral("ms"), runs[runs.size() / 2]}, {QStringLiteral("maxMs"), runs.back()}};
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    KitStyle::install();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("Runs per timed pass."),
                      QStringLiteral("N"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("idle-seconds"),
                      QStringLiteral("How long the idle and blinking passes watch."),
                      QStringLiteral("S"), QStringLiteral("10")});
    parser.process(app);
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    const double idleSeconds =
        std::max(0.1, parser.value(QStringLiteral("idle-seconds")).toDouble());

    const MenuItems items = widest();
    LabelLook look;
    for (MenuBarStyle style : SettingsEnums::allMenuBarStyles()) {
        QJsonObject line = time(repeat, [&] {
            const QList<QImage> icons = TrayIconArt::icons(items, style, look);
            const QString text = TrayIconArt::text(items, style, look);
            Q_UNUSED(icons);
            Q_UNUSED(text);
        });
        line.insert(QStringLiteral("pass"), QStringLiteral("tray"));
        line.insert(QStringLiteral("style"), SettingsEnums::rawValue(style));
        line.insert(QStringLiteral("sizes"), int(std::size(TrayIconArt::kSizes)));
        print(line);
    }
    // A blink frame: every size again at a dimmed opacity, with a critical value shown.
    MenuItems critical = items;
    critical[0].percent = 97;
    QJsonObject frame = time(repeat, [&] {
        const QList<QImage> icons =
            TrayIconArt::icons(critical, MenuBarStyle::ringsAndPercent, look, 0.6);
        Q_UNUSED(icons);
    });
    frame.insert(QStringLiteral("pass"), QStringLiteral("blinkFrame"));
    print(frame);

    // Idle, then blinking: timer events seen by the whole application, and CPU time.
    SystemClock clock;
    for (const bool blinking : {false, true}) {
        LabelBlink blink(clock);
        int frames = 0;
        QObject::connect(&blink, &LabelBlink::frame, [&] { ++frames; });
        blink.setActive(blinking);
        const IdleCost cost = idleFor(idleSeconds);
        print({{QStringLiteral("pass"),
                blinking ? QStringLiteral("blinking") : QStringLiteral("idle")},
               {QStringLiteral("seconds"), idleSeconds},
               {QStringLiteral("timerEvents"), cost.timerEvents},
               {QStringLiteral("frames"), frames},
               {QStringLiteral("cpuMs"), cost.cpuMs}});
    }
    // The tray item as the application runs it while a number is critical: the store, the
    // label's blink, the icons handed to the tray item (served on the session bus when there is
    // one). `corePercent` is the share of one core it takes.
    {
        StoreTestKit kit;
        useClock(kit, clock);
        UsageStore& store = kit.open();
        kit.settle();
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        StoreTestKit::setLimits(store, QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), 95),
                                 StoreTestKit::bar(QStringLiteral("seven_day"), 40)});
        StoreTestKit::setLimits(store, QStringLiteral("codex"),
                                {StoreTestKit::bar(QStringLiteral("primary"), 42)});
        TrayIcon tray(QDBusConnection::sessionBus(), clock);
        int icons = 0;
        StatusItem item(store, tray, {});
        QObject::connect(&item.host().label(), &StatusLabel::needsDisplay, [&] { ++icons; });
        const IdleCost cost = idleFor(idleSeconds);
        print({{QStringLiteral("pass"), QStringLiteral("trayBlinking")},
               {QStringLiteral("seconds"), idleSeconds},
               {QStringLiteral("frames"), icons},
               {QStringLiteral("cpuMs"), cost.cpuMs},
               {QStringLiteral("corePercent"), cost.cpuMs / (idleSeconds * 10)}});
    }
    panelPasses(repeat, idleSeconds, print);
    settingsPasses(repeat, print);
    welcomePasses(idleSeconds, print);
    return 0;
}
