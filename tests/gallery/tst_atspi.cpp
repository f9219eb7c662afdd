// What a screen reader hears of the settings and welcome windows, read the way a reader reads
// it: over AT-SPI, from Qt's bridge, with the desktop's accessibility bus (at-spi2-core) started
// on the test's private session bus. Each choice is a radio button that says whether it is the
// chosen one and can be pressed; each switch is a check box that says whether it is on and whose
// toggle does what a click does; each tool tile of the Tray page is a check box that says whether
// its tool is shown and can be toggled; each segment of a segmented picker is a check box whose
// toggle keeps the choice and is announced; each picker is named by its label, not by its value;
// each window has a name.
#include "ChoiceNames.h"
#include "GalleryWalk.h"
#include "model/SettingsEnums.h"
#include "platform/Defaults.h"
#include "store/UsageStore.h"
#include "ui/kit/KitStyle.h"
#include "ui/settings/MenuBarToolTile.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// Role and state numbers as AT-SPI sends them.
constexpr int kStateChecked = 4;
constexpr int kStateFocusable = 11;
constexpr int kStateVisible = 30;
constexpr uint kRelationLabelledBy = 2;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

struct Ref {
    QString bus;
    QString path;
};

// The changes of a check that the bridge announced, in order: which object, and whether it said
// checked or not.
class CheckEvents : public QObject {
    Q_OBJECT
public:
    QList<std::pair<QString, bool>> seen;

public slots:
    void stateChanged(const QDBusMessage& message) {
        if (message.arguments().value(0).toString() == QStringLiteral("checked")) {
            seen.append({message.path(), message.arguments().value(1).toInt() != 0});
        }
    }
};

// One object as a reader hears it.
struct Heard {
    QString role;  // the role's name: "radio button", "combo box"
    QString name;
    QString description;
    QList<uint> states;
    QStringList actions;
    QStringList labelledBy;  // the names of the labels that name it

    bool has(int state) const {
        const int word = state / 32;
        return word < states.size() && (states[word] & (1u << (state % 32))) != 0;
    }
    QString said() const {
        return QStringLiteral("%1 \"%2\" (%3)%4%5")
            .arg(role, name, description, has(kStateFocusable) ? QStringLiteral(" focusable") : "",
                 has(kStateChecked) ? QStringLiteral(" checked") : "");
    }
};

QList<Ref> refsOf(const QDBusArgument& argument) {
    QList<Ref> refs;
    argument.beginArray();
    while (!argument.atEnd()) {
        Ref ref;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> ref.bus >> path;
        argument.endStructure();
        ref.path = path.path();
        refs.append(ref);
    }
    argument.endArray();
    return refs;
}

// A reader's connection to the accessibility bus. Every call waits in an event loop: Qt's bridge
// answers from this same thread.
class Reader {
public:
    explicit Reader(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("reader"))) {}
    ~Reader() { QDBusConnection::disconnectFromBus(QStringLiteral("reader")); }

    bool connected() const { return bus_.isConnected(); }

    QDBusMessage ask(const Ref& ref, const QString& interface, const QString& method,
                     const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(ref.bus, ref.path, interface, method);
        call.setArguments(arguments);
        QDBusPendingCall pending = bus_.asyncCall(call, 20000);
        QDBusPendingCallWatcher watcher(pending);
        if (!watcher.isFinished()) {
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop,
                             &QEventLoop::quit);
            loop.exec();
        }
        return pending.reply();
    }

    QString text(const Ref& ref, const QString& property) {
        const QDBusMessage reply = ask(ref, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {kAccessible, property});
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }

    QList<Ref> children(const Ref& ref) {
        const QDBusMessage reply = ask(ref, kAccessible, QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return {};
        }
        return refsOf(reply.arguments().value(0).value<QDBusArgument>());
    }

    QList<uint> states(const Ref& ref) {
        QList<uint> words;
        const QDBusMessage reply = ask(ref, kAccessible, QStringLiteral("GetState"));
        const QVariant value = reply.arguments().value(0);
        if (value.canConvert<QDBusArgument>()) {
            value.value<QDBusArgument>() >> words;
        }
        return words;
    }

    Heard hear(const Ref& ref) {
        Heard heard;
        heard.role =
            ask(ref, kAccessible, QStringLiteral("GetRoleName")).arguments().value(0).toString();
        heard.name = text(ref, QStringLiteral("Name"));
        heard.description = text(ref, QStringLiteral("Description"));
        heard.states = states(ref);
        const QDBusMessage actions =
            ask(ref, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
        if (actions.type() == QDBusMessage::ReplyMessage) {
            const QDBusArgument list = actions.arguments().value(0).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString name;
                QString description;
                QString keys;
                list.beginStructure();
                list >> name >> description >> keys;
                list.endStructure();
                heard.actions << name;
            }
            list.endArray();
        }
        const QDBusMessage relations = ask(ref, kAccessible, QStringLiteral("GetRelationSet"));
        if (relations.type() == QDBusMessage::ReplyMessage) {
            const QDBusArgument set = relations.arguments().value(0).value<QDBusArgument>();
            set.beginArray();
            while (!set.atEnd()) {
                uint type = 0;
                set.beginStructure();
                set >> type;
                const QList<Ref> targets = refsOf(set);
                set.endStructure();
                if (type == kRelationLabelledBy) {
                    for (const Ref& target : targets) {
                        heard.labelledBy << text(target, QStringLiteral("Name"));
                    }
                }
            }
            set.endArray();
        }
        return heard;
    }

    // The objects shown below `ref`, itself first, with where each is.
    void walk(const Ref& ref, QList<std::pair<Ref, Heard>>& into) {
        const Heard heard = hear(ref);
        if (!heard.has(kStateVisible)) {
            return;
        }
        into.append({ref, heard});
        for (const Ref& child : children(ref)) {
            walk(child, into);
        }
    }

    // From now on, what the bridge announces of checks goes to `events`. The bridge sends only
    // the kinds of event that some reader has asked the registry for.
    bool listen(CheckEvents& events) {
        const QDBusMessage asked =
            ask({kRegistry, QStringLiteral("/org/a11y/atspi/registry")}, kRegistry,
                QStringLiteral("RegisterEvent"),
                {QStringLiteral("Object:StateChanged:Checked"), QStringList(), QString()});
        return asked.type() == QDBusMessage::ReplyMessage &&
               bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                            QStringLiteral("StateChanged"), &events,
                            SLOT(stateChanged(QDBusMessage)));
    }

    // The application that the bridge of this process put on the bus, once it is there.
    std::optional<Ref> application() {
        const QList<Ref> apps = children({kRegistry, kRootPath});
        if (apps.isEmpty()) {
            return std::nullopt;
        }
        return apps.first();
    }

private:
    QDBusConnection bus_;
};

// The desktop's accessibility bus on the test's session bus, and a reader on it.
class AccessibilityBus {
public:
    ~AccessibilityBus() {
        reader_.reset();
        if (launcher_.state() != QProcess::NotRunning) {
            launcher_.terminate();
            launcher_.waitForFinished(5000);
        }
    }

    // Starts the bus, then waits until the bridge of this process has put it there.
    QString start() {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected()) {
            return QStringLiteral("no session bus (the test runs with --dbus)");
        }
        launcher_.setProgram(QStringLiteral("/usr/libexec/at-spi-bus-launcher"));
        launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher_.start();
        if (!launcher_.waitForStarted(10000)) {
            return QStringLiteral("at-spi-bus-launcher did not start (package at-spi2-core)");
        }
        QDBusConnectionInterface* names = session.interface();
        if (!QTest::qWaitFor([&] { return names->isServiceRegistered(kBusName).value(); }, 20000)) {
            return QStringLiteral("at-spi-bus-launcher did not take its name");
        }
        const QDBusMessage reply = session.call(QDBusMessage::createMethodCall(
            kBusName, QStringLiteral("/org/a11y/bus"), kBusName, QStringLiteral("GetAddress")));
        const QString address = reply.arguments().value(0).toString();
        if (address.isEmpty()) {
            return QStringLiteral("the accessibility bus has no address");
        }
        reader_ = std::make_unique<Reader>(address);
        if (!reader_->connected()) {
            return QStringLiteral("the reader could not connect to ") + address;
        }
        if (!reader_->listen(checkEvents_)) {
            return QStringLiteral("the registry refused to announce checks");
        }
        if (!QTest::qWaitFor([&] { return reader_->application().has_value(); }, 20000)) {
            return QStringLiteral("the application never appeared on the accessibility bus");
        }
        return {};
    }

    Reader& reader() { return *reader_; }
    CheckEvents& checkEvents() { return checkEvents_; }

private:
    inline static const QString kBusName = QStringLiteral("org.a11y.Bus");
    CheckEvents checkEvents_;
    QProcess launcher_;
    std::unique_ptr<Reader> reader_;
};

using StoreHolds = std::function<bool(const UsageStore&)>;

}  // namespace

Q_DECLARE_METATYPE(StoreHolds)

class TestAtSpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        KitStyle::install();
        // Qt's bridge speaks once a screen reader is said to run; read when the bus appears.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // The bridge is made on the first question about it; it then watches for the bus.
        QAccessible::isActive();
        const QString failure = bus_.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // In each picture, the controls named `names` are radio buttons, the one named `chosen`
    // alone checked, each with a press action.
    void choicesSayWhichIsChosen_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("chosen");
        const QStringList styles = menuBarStyleNames();
        const QStringList pages = settingsPageTitles();
        const QString rings = SettingsEnums::rawValue(MenuBarStyle::ringsAndPercent);
        const QString settings = QStringLiteral("Meterwick Settings");
        QTest::newRow("tray page's styles")
            << 0 << "settings-menubar-light" << settings << styles << rings;
        QTest::newRow("sidebar's pages") << 0 << "settings-menubar-light" << settings << pages
                                         << SettingsView::title(SettingsView::Page::menuBar);
        QTest::newRow("welcome's looks") << 1 << "welcome-2-look-light"
                                         << "Welcome to Meterwick" << styles << rings;
    }
    void choicesSayWhichIsChosen() {
        QFETCH(int, part);
        QFETCH(QString, picture);
        QFETCH(QString, window);
        QFETCH(QStringList, names);
        QFETCH(QString, chosen);
        const QList<std::pair<Ref, Heard>> heard = hearPicture(part, picture, window);
        QVERIFY(!heard.isEmpty());
        QStringList problems;
        for (const QString& name : names) {
            const auto found = std::find_if(heard.cbegin(), heard.cend(), [&](const auto& one) {
                // The choice itself, which Tab stops at, not a label of the same words in it.
                return one.second.name == name && one.second.has(kStateFocusable);
            });
            if (found == heard.cend()) {
                QStringList same;
                for (const auto& [ref, one] : heard) {
                    if (one.name == name) {
                        same << one.said();
                    }
                }
                problems << name + QStringLiteral(": no choice of this name; heard: ") +
                                same.join(QStringLiteral(", "));
                continue;
            }
            const Heard& one = found->second;
            if (one.role != QStringLiteral("radio button")) {
                problems << one.said() + QStringLiteral(": not a radio button");
            }
            if (one.has(kStateChecked) != (name == chosen)) {
                problems << one.said() + QStringLiteral(": wrong check");
            }
            if (!one.actions.contains(QStringLiteral("Press"))) {
                problems << one.said() + QStringLiteral(": no press action, only ") +
                                one.actions.join(QStringLiteral(", "));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A switch is a check box that says whether it is on and offers "Toggle"; the reader's toggle
    // flips it and clicks it, as a pointer would: the click is what the page writes its setting
    // on. The switch the reader acted on is still there afterwards, heard with its new state,
    // though the change redraws its card.
    void switchDoesTheReadersToggle_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("on");
        QTest::newRow("Tray: Claude usage credits") << "settings-menubar-light"
                                                    << "Claude usage credits" << true;
        QTest::newRow("Tools: pause checking") << "settings-tools-light"
                                               << "Pause checking" << false;
        QTest::newRow("Tools: keep Antigravity running") << "settings-tools-light"
                                                         << "Keep Antigravity running" << false;
    }
    void switchDoesTheReadersToggle() {
        QFETCH(QString, picture);
        QFETCH(QString, name);
        QFETCH(bool, on);
        QStringList problems;
        const auto toggle = [&](QWidget& window, Reader& reader,
                                const QList<std::pair<Ref, Heard>>& heard) {
            const auto found = std::find_if(heard.cbegin(), heard.cend(), [&](const auto& one) {
                return one.second.name == name && one.second.has(kStateFocusable);
            });
            SettingsSwitch* control = nullptr;
            for (auto* each : window.findChildren<SettingsSwitch*>()) {
                if (each->accessibleName() == name) {
                    control = each;
                }
            }
            if (found == heard.cend() || control == nullptr) {
                problems << name + QStringLiteral(": no switch of this name");
                return;
            }
            const auto& [ref, before] = *found;
            if (before.role != QStringLiteral("check box") || before.has(kStateChecked) != on) {
                problems << before.said() + QStringLiteral(": not a check box that is ") +
                                (on ? QStringLiteral("on") : QStringLiteral("off"));
            }
            const qsizetype action = before.actions.indexOf(QStringLiteral("Toggle"));
            if (action < 0) {
                problems << before.said() + QStringLiteral(": actions ") +
                                before.actions.join(QStringLiteral(", "));
                return;
            }
            QSignalSpy clicks(control, &QAbstractButton::clicked);
            const QDBusMessage done = reader.ask(ref, QStringLiteral("org.a11y.atspi.Action"),
                                                 QStringLiteral("DoAction"), {int(action)});
            const Heard after = reader.hear(ref);
            if (done.arguments().value(0) != QVariant(true) || after.name != name ||
                !after.has(kStateVisible) || after.has(kStateChecked) == on || clicks.size() != 1 ||
                clicks.first().value(0) != QVariant(!on)) {
                problems << before.said() + QStringLiteral(", toggled: ") + after.said() +
                                QStringLiteral(", clicks: %1").arg(clicks.size());
            }
        };
        QVERIFY(!hearPicture(0, picture, QStringLiteral("Meterwick Settings"), toggle).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A picker is heard by its label: its own name on this desktop is its value.
    void pickersNamedByTheirLabels() {
        const QList<std::pair<Ref, Heard>> heard = hearPicture(
            0, QStringLiteral("settings-tools-light"), QStringLiteral("Meterwick Settings"));
        QVERIFY(!heard.isEmpty());
        QStringList problems;
        int pickers = 0;
        for (const auto& [ref, one] : heard) {
            if (one.role == QStringLiteral("combo box")) {
                ++pickers;
                if (one.labelledBy != QStringList{QStringLiteral("Source")}) {
                    problems << one.said() + QStringLiteral(": labelled by \"") +
                                    one.labelledBy.join(QStringLiteral("\", \"")) +
                                    QLatin1Char('"');
                }
            }
        }
        // Claude's and Antigravity's, whose details are open in this picture.
        QCOMPARE(pickers, 2);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Each tool tile of the Tray page is a check box, checked while its tool is shown; the
    // reader's "Toggle" (which toggles it without a click) hides or shows the tool, and the
    // tile is then heard with the new check and the new help.
    void trayTilesAreToggles_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("numbers");
        QTest::newRow("shown") << "claude" << true << true;
        QTest::newRow("hidden") << "codex" << false << true;
        QTest::newRow("without numbers") << "cursor" << false << false;
    }
    void trayTilesAreToggles() {
        QFETCH(QString, tool);
        QFETCH(bool, shown);
        QFETCH(bool, numbers);
        const QString name = ToolInfo::find(tool)->name;
        QStringList problems;
        const auto toggle = [&](QWidget& window, Reader& reader,
                                const QList<std::pair<Ref, Heard>>& heard) {
            const auto found = std::find_if(heard.cbegin(), heard.cend(), [&](const auto& one) {
                return one.second.name == name && one.second.has(kStateFocusable);
            });
            if (found == heard.cend()) {
                problems << name + QStringLiteral(": no tile of this name");
                return;
            }
            const auto& [ref, before] = *found;
            if (before.role != QStringLiteral("check box")) {
                problems << before.said() + QStringLiteral(": not a check box");
            }
            if (before.has(kStateChecked) != shown) {
                problems << before.said() + QStringLiteral(": wrong check");
            }
            const qsizetype action = before.actions.indexOf(QStringLiteral("Toggle"));
            if ((action >= 0) != numbers) {
                problems << before.said() + QStringLiteral(": actions ") +
                                before.actions.join(QStringLiteral(", "));
            }
            if (action < 0) {
                return;
            }
            const QDBusMessage done = reader.ask(ref, QStringLiteral("org.a11y.atspi.Action"),
                                                 QStringLiteral("DoAction"), {int(action)});
            const Heard after = reader.hear(ref);
            auto* tile = window.findChild<MenuBarToolTile*>(QStringLiteral("tile:") + tool);
            if (done.arguments().value(0) != QVariant(true) || after.has(kStateChecked) == shown ||
                tile->shownState().hidden == !shown || after.description == before.description) {
                problems << before.said() + QStringLiteral(", toggled: ") + after.said() +
                                QStringLiteral(", tool hidden: ") +
                                (tile->shownState().hidden ? QStringLiteral("yes")
                                                           : QStringLiteral("no"));
            }
        };
        QVERIFY(!hearPicture(0, QStringLiteral("settings-menubar-light"),
                             QStringLiteral("Meterwick Settings"), toggle)
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Each segment of a segmented picker is a check box, the chosen one checked, with the action
    // "Toggle". The reader's toggle (which checks the segment without a click) keeps the choice
    // as a click does: the store holds it, the segment is then heard checked and the one before
    // unchecked, and the reader is told of both.
    void pickerSegmentsKeepTheReadersChoice_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("segment");
        QTest::addColumn<StoreHolds>("kept");
        QTest::newRow("Numbers show: % left")
            << "Numbers show"
            << "% used"
            << "% left" << StoreHolds([](const UsageStore& store) {
                   return store.showsLeft() && store.environment().groupDefaults.boolean(
                                                   QStringLiteral("dashShowLeft")) == true;
               });
        const QString claude = QStringLiteral("claude");
        QTest::newRow("Claude's number: Weekly")
            << ToolInfo::find(claude)->name + QStringLiteral(" number") << "Session"
            << "Weekly" << StoreHolds([=](const UsageStore& store) {
                   return store.metric(claude) == ToolMetric::week &&
                          store.environment()
                                  .defaults.stringMap(QStringLiteral("toolMetrics"))
                                  .value_or(QMap<QString, QString>())
                                  .value(claude) == QStringLiteral("Weekly");
               });
    }
    void pickerSegmentsKeepTheReadersChoice() {
        QFETCH(QString, picker);
        QFETCH(QString, before);
        QFETCH(QString, segment);
        QFETCH(StoreHolds, kept);
        QStringList problems;
        const auto toggle = [&](QWidget&, Reader& reader,
                                const QList<std::pair<Ref, Heard>>& heard) {
            const auto found = std::find_if(heard.cbegin(), heard.cend(), [&](const auto& one) {
                return one.second.name == picker && one.second.role != QStringLiteral("label");
            });
            UsageStore* store = shownSettingsStore();
            if (found == heard.cend() || store == nullptr) {
                problems << picker + QStringLiteral(": no picker of this name");
                return;
            }
            std::optional<Ref> chosen;
            std::optional<Ref> target;
            for (const Ref& child : reader.children(found->first)) {
                const Heard one = reader.hear(child);
                if (one.role != QStringLiteral("check box")) {
                    problems << one.said() + QStringLiteral(": a segment that is no check box");
                }
                if (one.has(kStateChecked) != (one.name == before)) {
                    problems << one.said() + QStringLiteral(": wrong check");
                }
                if (one.name == before) {
                    chosen = child;
                } else if (one.name == segment) {
                    target = child;
                }
            }
            if (!chosen || !target) {
                problems << picker + QStringLiteral(": no segments ") + before +
                                QStringLiteral(", ") + segment;
                return;
            }
            const Heard was = reader.hear(*target);
            const qsizetype action = was.actions.indexOf(QStringLiteral("Toggle"));
            if (action < 0) {
                problems << was.said() + QStringLiteral(": actions ") +
                                was.actions.join(QStringLiteral(", "));
                return;
            }
            if (kept(*store)) {
                problems << picker + QStringLiteral(": the store holds the choice already");
            }
            CheckEvents& events = bus_.checkEvents();
            events.seen.clear();
            const QDBusMessage done = reader.ask(*target, QStringLiteral("org.a11y.atspi.Action"),
                                                 QStringLiteral("DoAction"), {int(action)});
            const Heard now = reader.hear(*target);
            const Heard left = reader.hear(*chosen);
            if (done.arguments().value(0) != QVariant(true) || !now.has(kStateChecked) ||
                left.has(kStateChecked)) {
                problems << was.said() + QStringLiteral(", toggled: ") + now.said() +
                                QStringLiteral(", ") + left.said();
            }
            if (!kept(*store)) {
                problems << now.said() + QStringLiteral(": the store did not keep it");
            }
            const std::pair<QString, bool> checkedNow{target->path, true};
            const std::pair<QString, bool> uncheckedNow{chosen->path, false};
            if (!QTest::qWaitFor([&] {
                    return events.seen.contains(checkedNow) && events.seen.contains(uncheckedNow);
                })) {
                problems << now.said() + QStringLiteral(": announced %1 changes of a check")
                                             .arg(events.seen.size());
            }
        };
        QVERIFY(!hearPicture(0, QStringLiteral("settings-menubar-light"),
                             QStringLiteral("Meterwick Settings"), toggle)
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

private:
    using AfterHearing = std::function<void(QWidget& window, Reader& reader,
                                            const QList<std::pair<Ref, Heard>>& heard)>;

    // What the reader hears of the window named `window` while the gallery shows `picture`;
    // `then` runs on it while the window is still there.
    QList<std::pair<Ref, Heard>> hearPicture(int part, const QString& picture,
                                             const QString& window, const AfterHearing& then = {}) {
        QList<std::pair<Ref, Heard>> heard;
        bool seen = false;
        const auto visit = [&](QWidget& shown, const QString& name) {
            if (name != picture) {
                return true;
            }
            seen = true;
            Reader& reader = bus_.reader();
            const std::optional<Ref> app = reader.application();
            if (!app) {
                return false;
            }
            QStringList windows;
            for (const Ref& child : reader.children(*app)) {
                const Heard top = reader.hear(child);
                windows << top.said();
                if (top.name == window && top.has(kStateVisible)) {
                    reader.walk(child, heard);
                    if (then) {
                        then(shown, reader, heard);
                    }
                    return true;
                }
            }
            qWarning().noquote() << "no window named" << window << "among" << windows;
            return false;
        };
        const bool walked = part == 0 ? walkSettings(visit) : walkWelcome(visit);
        [&] {
            QVERIFY(seen);
            QVERIFY(walked);
        }();
        return heard;
    }

    AccessibilityBus bus_;
};

QTEST_MAIN(TestAtSpi)
#include "tst_atspi.moc"
