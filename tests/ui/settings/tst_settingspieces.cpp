// The settings window's shared pieces: the view-setting bindings, the switch, the segmented
// picker, the brand mark, the tool icon and the status pill.
#include "KeyboardWalk.h"
#include "TestEnvironment.h"
#include "model/ServiceAddresses.h"
#include "model/ToolInfo.h"
#include "platform/Defaults.h"
#include "services/IconCache.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ToolIcon.h"
#include "ui/kit/ToolImages.h"
#include "ui/settings/BrandMark.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsButton.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/StatusPill.h"
#include "ui/settings/ViewSetting.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QStyleFactory>
#include <QtTest>

class TestSettingsPieces : public QObject {
    Q_OBJECT

private slots:
    // A switch shows the default while the key is absent and writes nothing until clicked;
    // a click writes the key and tells the page, a display never does.
    void switchBindingWritesOnlyOnClick() {
        TestEnvironment t;
        SettingsSwitch control;
        QList<bool> told;
        ViewBinding::bind(&control,
                          BoolSetting(*t.defaults, QStringLiteral("showClaudeCredits"), true),
                          [&](bool on) { told.append(on); });
        QVERIFY(control.isChecked());
        QVERIFY(!t.defaults->contains(QStringLiteral("showClaudeCredits")));
        control.setChecked(false);  // as a redraw from elsewhere would
        QVERIFY(!t.defaults->contains(QStringLiteral("showClaudeCredits")));
        QVERIFY(told.isEmpty());

        control.setChecked(true);
        QTest::mouseClick(&control, Qt::LeftButton);
        QCOMPARE(t.defaults->boolean(QStringLiteral("showClaudeCredits")), false);
        QCOMPARE(told, QList<bool>{false});
        QTest::mouseClick(&control, Qt::LeftButton);
        QCOMPARE(t.defaults->boolean(QStringLiteral("showClaudeCredits")), true);
        QCOMPARE(told, (QList<bool>{false, true}));
    }

    void textBindings_data() {
        QTest::addColumn<QString>("stored");  // empty: absent
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("click");
        QTest::addColumn<QString>("written");  // empty: nothing written
        QTest::newRow("absent shows the default") << "" << 2 << 0 << "app";
        QTest::newRow("stored value shown") << "google" << 1 << 2 << "auto";
        QTest::newRow("unknown text shows the default") << "bogus" << 2 << 1 << "google";
        QTest::newRow("choosing the shown one writes nothing") << "google" << 1 << 1 << "";
        QTest::newRow("absent, choosing the default writes nothing") << "" << 2 << 2 << "";
    }
    // The segmented picker and the pop-up picker bind a text key alike.
    void textBindings() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, click);
        QFETCH(QString, written);
        const QStringList values{"app", "google", "auto"};
        const QString key = QStringLiteral("antigravitySource");
        for (bool segmented : {true, false}) {
            TestEnvironment t;
            if (!stored.isEmpty()) {
                t.defaults->setString(key, stored);
            }
            int changes = 0;
            const TextSetting setting(*t.defaults, key, QStringLiteral("auto"));
            SegmentedPicker picker(QStringList{"Antigravity app", "Google account", "Automatic"});
            QComboBox combo;
            combo.addItems({"Antigravity app", "Google account", "Automatic"});
            if (segmented) {
                ViewBinding::bind(&picker, setting, values, [&](const QString&) { ++changes; });
                QCOMPARE(picker.currentIndex(), shown);
                QTest::mouseClick(picker.segment(click), Qt::LeftButton);
            } else {
                ViewBinding::bind(&combo, setting, values, [&](const QString&) { ++changes; });
                QCOMPARE(combo.currentIndex(), shown);
                emit combo.activated(click);  // what a user's choice in the pop-up sends
            }
            const QString expected = written.isEmpty() ? stored : written;
            QCOMPARE(t.defaults->string(key).value_or(QString()), expected);
            QCOMPARE(changes, written.isEmpty() ? 0 : 1);
        }
    }

    // "% used" / "% left": the first segment is false, the second true.
    void boolSegmentsBinding() {
        TestEnvironment t;
        SegmentedPicker picker(QStringList{"% used", "% left"});
        QList<bool> told;
        ViewBinding::bind(&picker, ViewBinding::dashShowLeftStorage(*t.env),
                          [&](bool left) { told.append(left); });
        QCOMPARE(picker.currentIndex(), 0);
        QTest::mouseClick(picker.segment(1), Qt::LeftButton);
        QTest::mouseClick(picker.segment(1), Qt::LeftButton);
        QTest::mouseClick(picker.segment(0), Qt::LeftButton);
        QCOMPARE(told, (QList<bool>{true, false}));
        QCOMPARE(t.groupDefaults->boolean(QStringLiteral("dashShowLeft")), false);
        QVERIFY(!t.defaults->contains(QStringLiteral("dashShowLeft")));
    }

    // However a segment is chosen, by the pointer, Space, an arrow key from the chosen one or a
    // screen reader's "Toggle" (which checks it without a click), the picker says so once, the
    // setting is written and the check, as a reader hears it, shows what the setting holds, also
    // when the page puts the old value back. Choosing the chosen one again, and every change of
    // the check by the program, says and writes nothing.
    void segmentChosenEveryWay_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("segment");
        QTest::addColumn<bool>("keptBack");      // the page writes "% used" back on the change
        QTest::addColumn<QList<int>>("chosen");  // what the picker said
        QTest::addColumn<int>("stored");         // -1: nothing written
        QTest::addColumn<int>("shown");
        QTest::newRow("pointer") << "mouse" << 1 << false << QList<int>{1} << 1 << 1;
        QTest::newRow("Space") << "space" << 1 << false << QList<int>{1} << 1 << 1;
        QTest::newRow("arrow key") << "arrow" << 1 << false << QList<int>{1} << 1 << 1;
        QTest::newRow("reader's toggle") << "reader" << 1 << false << QList<int>{1} << 1 << 1;
        QTest::newRow("reader's toggle, the page keeps % used")
            << "reader" << 1 << true << QList<int>{1} << 0 << 0;
        QTest::newRow("pointer on the chosen one")
            << "mouse" << 0 << false << QList<int>{} << -1 << 0;
        QTest::newRow("reader's toggle on the chosen one")
            << "reader" << 0 << false << QList<int>{} << -1 << 0;
    }
    void segmentChosenEveryWay() {
        QFETCH(QString, way);
        QFETCH(int, segment);
        QFETCH(bool, keptBack);
        QFETCH(QList<int>, chosen);
        QFETCH(int, stored);
        QFETCH(int, shown);
        TestEnvironment t;
        SegmentedPicker picker(QStringList{"% used", "% left"});
        const BoolSetting setting = ViewBinding::dashShowLeftStorage(*t.env);
        ViewBinding::bind(&picker, setting, [&](bool) {
            if (keptBack) {
                setting.set(false);
            }
        });
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QSignalSpy said(&picker, &SegmentedPicker::activated);
        for (const int index : {1, -1, 0}) {
            picker.setCurrentIndex(index);
            QCOMPARE(picker.currentIndex(), index);
        }
        QCOMPARE(said.size(), 0);
        QVERIFY(!t.groupDefaults->contains(QStringLiteral("dashShowLeft")));

        QAbstractButton* target = picker.segment(segment);
        if (way == QStringLiteral("mouse")) {
            QTest::mouseClick(target, Qt::LeftButton);
        } else if (way == QStringLiteral("space")) {
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_Space);
        } else if (way == QStringLiteral("arrow")) {
            picker.segment(segment - 1)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picker.segment(segment - 1), Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), target);
        } else {
            QAccessible::queryAccessibleInterface(target)->actionInterface()->doAction(
                QAccessibleActionInterface::toggleAction());
        }
        QList<int> saidNow;
        for (const QList<QVariant>& one : said) {
            saidNow.append(one.value(0).toInt());
        }
        QCOMPARE(saidNow, chosen);
        const std::optional<bool> kept = t.groupDefaults->boolean(QStringLiteral("dashShowLeft"));
        QCOMPARE(kept.has_value() ? int(*kept) : -1, stored);
        QCOMPARE(picker.currentIndex(), shown);
        for (int i = 0; i < picker.count(); ++i) {
            QCOMPARE(
                bool(QAccessible::queryAccessibleInterface(picker.segment(i))->state().checked),
                i == shown);
        }
    }

    // The knob follows the state along the spring and ends exactly at its end.
    void switchKnobSettles() {
        SettingsSwitch control;
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        QCOMPARE(control.knob(), 0.0);
        QTest::mouseClick(&control, Qt::LeftButton);
        QVERIFY(control.isChecked());
        QTRY_COMPARE(control.knob(), 1.0);
    }

    // With `fill` at 0 each bar is a dot of 0.11 s; at the end of the fill the bars stand at
    // 0.78, 0.45 and 0.22 of the 0.62 s track.
    void brandMarkFills() {
        const double s = 100;
        BrandMark mark(s);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(mark.barWidth(i), 0.11 * s);
        }
        mark.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mark));
        QTRY_COMPARE(mark.fill(), 1.0);
        QParallelAnimationGroup* fill = mark.fillAnimation();
        QVERIFY(fill != nullptr);
        fill->pause();
        fill->setCurrentTime(fill->duration());
        const double track = 0.62 * s;
        QCOMPARE(mark.barWidth(0), 0.78 * track);
        QCOMPARE(mark.barWidth(1), 0.45 * track);
        QCOMPARE(mark.barWidth(2), 0.22 * track);
        // Screen readers pass over the mark.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&mark);
        QVERIFY(face != nullptr);
        QVERIFY(face->state().invisible);
    }

    void statusPillTexts_data() {
        QTest::addColumn<ConnectionState>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("secondary");
        QTest::newRow("connected")
            << ConnectionState::connected("claude.ai") << "Connected" << false;
        QTest::newRow("problem") << ConnectionState::problem("Took too long") << "Needs attention"
                                 << false;
        QTest::newRow("not connected")
            << ConnectionState::notConnected() << "Not connected" << true;
        QTest::newRow("coming soon") << ConnectionState::comingSoon() << "Coming soon" << true;
        QTest::newRow("hidden") << ConnectionState::hidden() << "Hidden" << true;
        QTest::newRow("paused") << ConnectionState::paused() << "Paused" << true;
    }
    // The words never carry the state's own text.
    void statusPillTexts() {
        QFETCH(ConnectionState, state);
        QFETCH(QString, text);
        QFETCH(bool, secondary);
        StatusPill pill(state);
        QCOMPARE(StatusPill::text(state.kind), text);
        QCOMPARE(pill.accessibleName(), text);
        QCOMPARE(StatusPill::isSecondary(state.kind), secondary);
    }

    // A blue button reached with Tab shows it, without changing its size.
    void blueButtonShowsFocus() {
        // The application's own style draws its buttons, the focus mark included.
        KitStyle::install();
        const bool prominent = true;
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        QPushButton* other = SettingsButton::make(QStringLiteral("Log Out"), false, &window);
        QPushButton* button = SettingsButton::make(QStringLiteral("Log In"), prominent, &window);
        layout->addWidget(other);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QSize size = button->sizeHint();
        QVERIFY(showsFocusMark(*button));
        QCOMPARE(button->sizeHint(), size);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // A tool whose own image is missing shows its colour tile until the cache publishes its
    // favicon, then the favicon, with no new icon made.
    void toolIconTakesTheFavicon() {
        TestEnvironment t;
        // Nothing answers there: the other icons' downloads fail at once.
        t.defaults->setString(
            ServiceAddresses::settingKey(ServiceAddresses::Service::faviconService),
            QStringLiteral("http://127.0.0.1:9"));
        const QString folder = t.home() + QStringLiteral("/icons");
        QDir().mkpath(folder);
        QImage favicon(64, 64, QImage::Format_ARGB32);
        favicon.fill(QColor(0, 200, 0));
        QVERIFY(favicon.save(folder + QStringLiteral("/claude.png")));
        IconCache cache(*t.defaults, t.clock, folder, QString());

        ToolIcon::useIconCache(&cache);
        ToolInfo tool = *ToolInfo::find(ToolIds::claude);
        ToolIcon icon(tool, 40);
        icon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&icon));
        QCOMPARE(ToolIcon::source(tool), ToolIcon::Source::tile);
        const QColor tile = icon.grab().toImage().pixelColor(20, 20);

        cache.start();
        QCOMPARE(ToolIcon::source(tool), ToolIcon::Source::cachedIcon);
        const QColor shown = icon.grab().toImage().pixelColor(20, 20);
        QCOMPARE(shown, QColor(0, 200, 0));
        QVERIFY(tile != shown);
        ToolIcon::useIconCache(nullptr);
        QCOMPARE(ToolIcon::source(tool), ToolIcon::Source::tile);
    }

    void initTestCase() {
        // The application's own images always win over a favicon; this process runs without
        // them, as a build without the images would.
        ToolImages::toolImage(QStringLiteral("none"));
        Q_CLEANUP_RESOURCE(ToolImages);
    }
};

QTEST_MAIN(TestSettingsPieces)
#include "tst_settingspieces.moc"
