#include "StoreTestKit.h"
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/TrayIcon.h"
#include "ui/menubar/StatusItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMenu>
#include <QtTest>

namespace {

// The rows as "text" (a separator is "-", a checked row ends in " *").
QStringList rowTexts(const TrayMenu& menu) {
    QStringList texts;
    for (const TrayMenuEntry& entry : menu) {
        if (entry.kind == TrayMenuEntry::Kind::separator) {
            texts.append(QStringLiteral("-"));
        } else {
            texts.append(entry.text + (entry.checked ? QStringLiteral(" *") : QString()));
        }
    }
    return texts;
}

int rowOf(const TrayMenu& menu, const QString& text) {
    for (const TrayMenuEntry& entry : menu) {
        if (entry.text == text) {
            return entry.id;
        }
    }
    return -1;
}

// A tray host on a connection of its own: counts the item's signals and reads its pixmaps as
// hosts do, without blocking (the item answers on the same thread).
class HostSide : public QObject {
    Q_OBJECT
public:
    explicit HostSide(const QString& service)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"))),
          service_(service) {
        for (const char* name : {"NewIcon", "NewToolTip"}) {
            bus_.connect(service_, StatusNotifierItem::kObjectPath,
                         QStringLiteral("org.kde.StatusNotifierItem"), QString::fromLatin1(name),
                         this,
                         name == QByteArray("NewIcon") ? SLOT(newIcon()) : SLOT(newToolTip()));
        }
    }
    ~HostSide() override { QDBusConnection::disconnectFromBus(QStringLiteral("host")); }

    int newIcons = 0;
    int newToolTips = 0;

    // The sides of the pixmaps in IconPixmap, once the answer is in.
    QList<int> pixmapSides() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service_, StatusNotifierItem::kObjectPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
        QDBusPendingCall call = bus_.asyncCall(get);
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, 10000) || call.isError()) {
            return {};
        }
        const QVariant value = call.reply().arguments().value(0).value<QDBusVariant>().variant();
        QList<int> sides;
        for (const SniPixmap& pixmap : qdbus_cast<SniPixmapList>(value)) {
            sides.append(pixmap.width == pixmap.height ? pixmap.width : -1);
        }
        return sides;
    }

public slots:
    void newIcon() { ++newIcons; }
    void newToolTip() { ++newToolTips; }

private:
    QDBusConnection bus_;
    QString service_;
};

// Signals from one connection arrive in order: once a tooltip change set after them is in, every
// NewIcon sent before it is too.
bool iconsArrived(TrayIcon& tray, HostSide& host) {
    const int before = host.newToolTips;
    tray.setToolTip(QStringLiteral("Meterwick"), QStringLiteral("mark %1").arg(before));
    return QTest::qWaitFor([&] { return host.newToolTips > before; }, 10000);
}

}  // namespace

class StatusItemTest : public QObject {
    Q_OBJECT

private slots:
    // The menu: the panel, a refresh, one checkable row per tool of the scroll list (the
    // focused one checked), the settings and quitting; each row does what it says, a tool's
    // row focuses the tool as a scroll step would. The fallback's context menu has the same
    // rows.
    void menu() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(MenuBarStyle::oneTool);
        TrayIcon tray{QDBusConnection(QStringLiteral("none")), kit.world.clock};
        QStringList done;
        StatusItem item(
            store, tray,
            {[&] { done << "open"; }, [&] { done << "refresh"; }, [&] { done << "settings"; },
             [&] {
                 done << "quit";
             }});
        QCOMPARE(rowTexts(tray.menu()), (QStringList{"Open Meterwick", "Refresh Now", "-",
                                                     "Settings…", "Quit Meterwick"}));

        StoreTestKit::setLimits(store, "claude", {StoreTestKit::bar("five_hour", 42)});
        StoreTestKit::setLimits(store, "codex", {StoreTestKit::bar("primary", 95)});
        item.update();
        // The one-tool style shows the highest until a tool is chosen.
        QCOMPARE(rowTexts(tray.menu()),
                 (QStringList{"Open Meterwick", "Refresh Now", "-", "Claude Code", "Codex *", "-",
                              "Settings…", "Quit Meterwick"}));
        const QList<QAction*> actions = tray.contextMenu()->actions();
        QCOMPARE(actions.size(), tray.menu().size());
        QVERIFY(actions[3]->isCheckable() && !actions[3]->isChecked());
        QVERIFY(actions[4]->isChecked());

        // Chosen in the context menu, as in the D-Bus menu: the tool is focused.
        actions[3]->trigger();
        QCOMPARE(store.focusedTool(), std::optional<QString>("claude"));
        item.update();
        QCOMPARE(rowTexts(tray.menu())[3], QStringLiteral("Claude Code *"));
        QVERIFY(tray.contextMenu()->actions()[3]->isChecked());

        for (const QString& text :
             {"Open Meterwick", "Refresh Now", "Settings…", "Quit Meterwick"}) {
            item.trigger(rowOf(tray.menu(), text));
        }
        QCOMPARE(done, (QStringList{"open", "refresh", "settings", "quit"}));
        // A tool keeps its row while the list changes around it; a row that is gone does nothing.
        const int codexRow = rowOf(tray.menu(), "Codex");
        StoreTestKit::setLimits(store, "claude", {});
        item.update();
        QCOMPARE(rowOf(tray.menu(), "Codex"), codexRow);
        item.trigger(999);
        QCOMPARE(done.size(), 4);
    }

    // The tooltip names every tool with numbers: its session and weekly numbers as the label
    // shows them, and when the session resets.
    void toolTip() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        TrayIcon tray{QDBusConnection(QStringLiteral("none")), kit.world.clock};
        StatusItem item(store, tray, {});
        QCOMPARE(item.host().label().toolTip(), QString());

        const QDateTime reset = kit.world.clock.now().addSecs(2 * 3600 + 5 * 60);
        StoreTestKit::setLimits(store, "claude",
                                {StoreTestKit::bar("five_hour", 41.6, reset),
                                 StoreTestKit::bar("seven_day", 10, std::nullopt, "Week")});
        StoreTestKit::setLimits(store, "codex", {StoreTestKit::bar("primary", 95)});
        const QString lines = QStringLiteral("Claude Code: 42% session · 10% week · ") +
                              store.resetText(reset) + QStringLiteral("\nCodex: 95% session");
        QCOMPARE(item.host().label().toolTip(), lines);
        QVERIFY(store.resetText(reset).startsWith(QStringLiteral("Resets in 2h 5m")));

        kit.world.groupDefaults->setBoolean(QStringLiteral("dashShowLeft"), true);
        QVERIFY(item.host().label().toolTip().startsWith(
            QStringLiteral("Claude Code: 58% session left · 90% week left · ")));
    }

    // At the critical level the host gets, on the bus: one NewIcon per step of the blink, four
    // a cycle, each icon in the sizes hosts draw; the frames' pixmap data kept from one cycle to
    // the next; and no NewIcon for numbers that leave the picture as it was.
    void blinkOnTheBus() {
        StoreTestKit kit;
        UsageStore& store = kit.start();
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        StoreTestKit::setLimits(store, "codex", {StoreTestKit::bar("primary", 42)});
        TrayIcon tray(QDBusConnection::sessionBus(), kit.world.clock);
        const StatusNotifierItem* sni = tray.statusNotifierItem();
        QVERIFY(sni && sni->served());
        StatusItem item(store, tray, {});
        HostSide host(sni->serviceName());
        StoreTestKit::setLimits(store, "claude", {StoreTestKit::bar("five_hour", 95)});
        kit.settle();
        QVERIFY(iconsArrived(tray, host));
        const int first = host.newIcons;
        QVERIFY(first >= 1);
        QCOMPARE(host.pixmapSides(), (QList<int>{16, 22, 32, 44}));

        QList<SniPixmapList> cycle;
        for (int step = 0; step < 2 * 4; ++step) {
            kit.world.clock.advance(0.35);
            kit.settle();
            if (step < 4) {
                cycle.append(sni->iconPixmaps());
            } else {
                QVERIFY(
                    sni->iconPixmaps().first().bytes.isSharedWith(cycle[step - 4].first().bytes));
            }
        }
        QVERIFY(iconsArrived(tray, host));
        QCOMPARE(host.newIcons - first, 8);

        // The icon shows the number nearest its limit: another tool's number changes the words
        // beside it, not the picture.
        const int before = host.newIcons;
        StoreTestKit::setLimits(store, "codex", {StoreTestKit::bar("primary", 43)});
        kit.settle();
        QCOMPARE(sni->label(), QStringLiteral("C 95% · Cx 43%"));
        QVERIFY(iconsArrived(tray, host));
        QCOMPARE(host.newIcons, before);
    }
};

QTEST_MAIN(StatusItemTest)
#include "tst_statusitem.moc"
