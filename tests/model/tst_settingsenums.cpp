/*
 * Pins the texts and numbers that SettingsEnums turns into enum values and back, and the catalogue
 * of tools in ToolInfo. Input that matches no value gives an empty result, not a default, so the
 * caller has to choose what to fall back on.
 */
#include "model/SettingsEnums.h"
#include "model/ToolInfo.h"

#include <QTest>

class TestSettingsEnums : public QObject {
    Q_OBJECT

private slots:
    void rawTextsMatchExactly_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("recognised");
        QTest::newRow("exact") << "Rings + %" << true;
        QTest::newRow("lower case") << "rings + %" << false;
        QTest::newRow("one tool") << "One tool (scroll to switch)" << true;
        QTest::newRow("empty") << "" << false;
    }
    void rawTextsMatchExactly() {
        QFETCH(QString, raw);
        QFETCH(bool, recognised);
        QCOMPARE(SettingsEnums::menuBarStyleFromRaw(raw).has_value(), recognised);
    }

    void caseListsAndRoundTrips() {
        QCOMPARE(SettingsEnums::allMenuBarStyles().size(), 6);
        for (auto style : SettingsEnums::allMenuBarStyles()) {
            // Two styles sharing one text would fail here, since one of them would come back as
            // the other.
            QCOMPARE(SettingsEnums::menuBarStyleFromRaw(SettingsEnums::rawValue(style)), style);
        }
        // The start of a valid text isn't enough: "Weekly" is known, "Week" isn't.
        QCOMPARE(SettingsEnums::toolMetricFromRaw("Week"), std::nullopt);
        QCOMPARE(SettingsEnums::toolMetricFromRaw("Weekly"), ToolMetric::week);
        QCOMPARE(SettingsEnums::rawValue(ClaudeSource::website), QString("claude.ai website"));
        // Seconds must match a speed exactly; 600 isn't moved up to 900.
        QCOMPARE(SettingsEnums::refreshSpeedFromSeconds(600), std::nullopt);
        QCOMPARE(SettingsEnums::refreshSpeedFromSeconds(900), RefreshSpeed::saver);
        QCOMPARE(SettingsEnums::toolSourceFromRaw("App on this Mac"), ToolSource::local);
        QCOMPARE(SettingsEnums::appearanceFromRaw("dark"), std::nullopt);
    }

    void catalogue() {
        QCOMPARE(ToolInfo::all().size(), 5);
        // Tools are found by their id, which can differ from the name. An unknown id finds
        // nothing, so test the result before using it.
        QCOMPARE(ToolInfo::find("gemini")->name, QString("Antigravity"));
        QVERIFY(!ToolInfo::find("other"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsEnums)
#include "tst_settingsenums.moc"
