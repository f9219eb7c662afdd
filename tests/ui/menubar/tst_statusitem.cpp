#include "StoreTestKit.h"
#include "platform/linux/TrayIcon.h"
#include "ui/menubar/StatusItem.h"

#include <QDBusConnection>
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
        TrayIcon tray{QDBusConnection(QStringLiteral("none"))};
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
        TrayIcon tray{QDBusConnection(QStringLiteral("none"))};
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
};

QTEST_MAIN(StatusItemTest)
#include "tst_statusitem.moc"
