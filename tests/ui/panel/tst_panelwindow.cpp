#include "FakeClock.h"
#include "FakeRemoteRules.h"
#include "FakeUpdater.h"
#include "StoreTestKit.h"
#include "TestRun.h"
#include "platform/linux/QtProcessRunner.h"
#include "services/Updater.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/panel/BestToolHeadline.h"
#include "ui/panel/CaptionLine.h"
#include "ui/panel/LimitBarRow.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelFooter.h"
#include "ui/panel/PanelWindow.h"
#include "ui/panel/ProviderCard.h"

#include <QLabel>
#include <QtTest>

namespace {

QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    return texts;
}

}  // namespace

class PanelWindowTest : public QObject {
    Q_OBJECT

private slots:
    // One ring per tool the store puts in the panel, the highest tool's card with its bars'
    // words and shares, and the quit button; the rest of the tools get no ring.
    void panelCards() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        int quits = 0;
        FakeUpdater updater;
        FakeRemoteRules rules;
        MenuContent content(store, PanelServices{updater, rules, {}, {}, {}, {}, [&] {
                                                     ++quits;
                                                 }});
        QCOMPARE(content.shownTools(), QStringList{});
        QCOMPARE(content.headline().text(), QStringLiteral("Connect a tool to see your usage"));
        QCOMPARE(content.viewState().index, 0);
        QVERIFY(!content.viewState().selectedTool);

        store.setHiddenTools({QStringLiteral("cursor")});
        store.setPaused(QStringLiteral("grok"), true);
        // Pausing refreshes; let that refresh merge first so it can't replace the texts below.
        QTRY_VERIFY(!store.refreshing());
        StoreTestKit::setLimits(
            store, QStringLiteral("codex"),
            {StoreTestKit::bar("primary", 12, std::nullopt, QStringLiteral("5h limit"))});
        StoreTestKit::setLimits(store, QStringLiteral("claude"), {},
                                QStringLiteral("Took too long — trying again soon"));
        StoreTestKit::addHadNumbers(store, QStringLiteral("claude"));
        content.show();
        QTRY_COMPARE(content.shownTools(),
                     (QStringList{QStringLiteral("claude"), QStringLiteral("codex"),
                                  QStringLiteral("grok")}));
        QCOMPARE(content.displayedTool(), QStringLiteral("codex"));
        const QStringList texts = labelTexts(content);
        for (const QString& expected : {QStringLiteral("Codex"), QStringLiteral("Meterwick")}) {
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        }
        QCOMPARE(content.providerCard().rows().constFirst()->bar().label,
                 QStringLiteral("5h limit"));
        QCOMPARE(content.providerCard().rows().constFirst()->amountText(), QStringLiteral("12%"));
        QVERIFY(!texts.contains(QStringLiteral("Cursor")));

        content.select(QStringLiteral("claude"));
        QCOMPARE(content.providerCard().errorLine().text(),
                 QStringLiteral("Took too long — trying again soon"));
        content.select(QStringLiteral("grok"));
        QCOMPARE(content.card(), PanelChoice::Card::paused);

        QTest::mouseClick(&content.footer().quitButton(), Qt::LeftButton);
        QCOMPARE(quits, 1);
    }

    // The popup closes when the user goes elsewhere, and only then: a loss of the focus that Qt
    // reports while the panel is still the active window (the focus gone and back in one batch
    // of the desktop's events) leaves it open.
    void closesOnlyWhenTheFocusStaysAway() {
        PanelWindow panel;
        panel.resize(300, 200);
        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        panel.showNear(std::nullopt);
        QVERIFY(QTest::qWaitForWindowActive(&panel));

        QEvent lost(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&panel, &lost);
        // The judgement waits for the batch to be through: one turn of the event loop.
        QCoreApplication::processEvents();
        QVERIFY(panel.isVisible());
        QCOMPARE(dismissed.count(), 0);

        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(dismissed.count(), 1);
    }

    // On Wayland with an X server at hand the application draws through X11, a choice of its
    // own made through its arguments: a program it starts (the browser, xdg-open, Antigravity)
    // gets the user's environment as it was, and the user's own choice stands.
    void platformChoiceStaysOurs_data() {
        QTest::addColumn<QString>("userPlatform");  // QT_QPA_PLATFORM as the user set it
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArrayList>("withChoice");
        const QByteArrayList plain{"meterwick"};
        const QByteArrayList xcb{"meterwick", "-platform", "xcb"};
        const QByteArrayList userArguments{"meterwick", "-platform", "wayland"};
        QTest::newRow("Wayland with X11") << ""
                                          << ":0" << plain << xcb;
        QTest::newRow("Wayland alone") << ""
                                       << "" << plain << plain;
        QTest::newRow("the user's platform") << "wayland"
                                             << ":0" << plain << plain;
        QTest::newRow("the user's argument") << ""
                                             << ":0" << userArguments << userArguments;
    }
    void platformChoiceStaysOurs() {
        QFETCH(QString, userPlatform);
        QFETCH(QString, display);
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArrayList, withChoice);
        const QList<QByteArray> names{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray& name : names) {
            saved.append(qEnvironmentVariableIsSet(name.constData())
                             ? std::optional(qgetenv(name.constData()))
                             : std::nullopt);
        }
        const auto set = [](const QByteArray& name, const std::optional<QByteArray>& value) {
            if (value) {
                qputenv(name.constData(), *value);
            } else {
                qunsetenv(name.constData());
            }
        };
        const auto given = [](const QString& value) {
            return value.isEmpty() ? std::nullopt : std::optional(value.toUtf8());
        };
        set("QT_QPA_PLATFORM", given(userPlatform));
        set("DISPLAY", given(display));
        set("WAYLAND_DISPLAY", QByteArray("wayland-0"));
        const QByteArrayList chosen = PanelWindow::preferPlaceableWindows(arguments);
        FakeClock clock;
        QtProcessRunner runner(clock);
        const std::optional<QString> childSees = runTask(runner.run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf %s \"${QT_QPA_PLATFORM-unset}\"")}, 10));
        for (qsizetype i = 0; i < names.size(); ++i) {
            set(names.at(i), saved.at(i));
        }

        QCOMPARE(chosen, withChoice);
        QCOMPARE(childSees, std::optional<QString>(userPlatform.isEmpty() ? QStringLiteral("unset")
                                                                          : userPlatform));
    }
};

QTEST_MAIN(PanelWindowTest)
#include "tst_panelwindow.moc"
