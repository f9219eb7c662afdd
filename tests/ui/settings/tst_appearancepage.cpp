/*
 * Clicks through the appearance page and checks what gets stored, what is shown as chosen and how
 * often the page calls its apply callback. The page and the test share one defaults object, so a
 * test can read the stored text directly after a click. Which groups of choices exist depends on
 * the separate switch, so buttons are looked up by key when they are needed.
 */
#include "platform/Defaults.h"
#include "ui/settings/AppearancePage.h"
#include "ui/settings/SettingsSwitch.h"

#include <QAbstractButton>
#include <QtTest>

namespace {

struct Harness {
    Harness() : page(defaults, [this] { ++applied; }) { page.show(); }
    bool selected(const QString& key, AppAppearance kind) const {
        return AppearancePage::isSelected(page.choice(key, kind));
    }
    // The one chosen kind of a group, or nothing.
    std::optional<AppAppearance> chosen(const QString& key) const {
        std::optional<AppAppearance> result;
        for (AppAppearance kind : SettingsEnums::allAppearances()) {
            if (selected(key, kind)) {
                result = kind;
            }
        }
        return result;
    }
    void click(const QString& key, AppAppearance kind) {
        QAbstractButton* button = page.choice(key, kind);
        // A failed check here returns from this helper only: the click is left out, but the
        // calling test goes on.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void flip() {
        QTest::mouseClick(page.separateSwitch(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The page takes a reference to the defaults and counts into `applied`, so both are declared
    // before it: they are built first and outlive it.
    Defaults defaults;
    int applied = 0;
    AppearancePage page;
};

}  // namespace

class TestAppearancePage : public QObject {
    Q_OBJECT

private slots:
    void freshInstallShowsOneGroupOnSystem() {
        Harness h;
        QVERIFY(!h.page.separateSwitch()->isChecked());
        QCOMPARE(h.chosen("appAppearance"), AppAppearance::system);
        QVERIFY(!h.page.choice("appearancePanel", AppAppearance::system));
        // System is shown as the default for a missing value; showing it must not store it.
        QVERIFY(h.defaults.string("appAppearance") == std::nullopt);
        QCOMPARE(h.applied, 0);
    }

    // Going separate starts both choices from the single one; a choice for the panel changes
    // only the panel's key; going back keeps them; going separate again overwrites them.
    void separateChoices() {
        Harness h;
        h.click("appAppearance", AppAppearance::dark);
        QCOMPARE(h.defaults.string("appAppearance"), QStringLiteral("Dark"));
        QCOMPARE(h.applied, 1);

        h.flip();
        QCOMPARE(h.defaults.boolean("appearanceSeparate"), true);
        QCOMPARE(h.defaults.string("appearancePanel"), QStringLiteral("Dark"));
        QCOMPARE(h.defaults.string("appearanceWindows"), QStringLiteral("Dark"));
        QCOMPARE(h.chosen("appearancePanel"), AppAppearance::dark);
        QCOMPARE(h.chosen("appearanceWindows"), AppAppearance::dark);
        QVERIFY(!h.page.choice("appAppearance", AppAppearance::dark));
        // The flip wrote three keys but applied once, so the count goes from 1 to 2.
        QCOMPARE(h.applied, 2);

        h.click("appearancePanel", AppAppearance::light);
        QCOMPARE(h.defaults.string("appearancePanel"), QStringLiteral("Light"));
        QCOMPARE(h.defaults.string("appearanceWindows"), QStringLiteral("Dark"));
        QCOMPARE(h.chosen("appearancePanel"), AppAppearance::light);
        QCOMPARE(h.applied, 3);

        h.flip();
        QCOMPARE(h.applied, 4);
        // The single choice was left alone while the panel went Light, so it still says Dark and
        // is what the next flip copies over that Light.
        QCOMPARE(h.chosen("appAppearance"), AppAppearance::dark);
        QCOMPARE(h.defaults.string("appearancePanel"), QStringLiteral("Light"));
        h.flip();
        QCOMPARE(h.defaults.string("appearancePanel"), QStringLiteral("Dark"));
        QCOMPARE(h.defaults.string("appearanceWindows"), QStringLiteral("Dark"));
    }

    // Only the exact raw texts select a choice.
    void unknownTextSelectsNothing() {
        Defaults defaults;
        // The stored spelling is "Dark", so "dark" is unknown. Unlike a missing value, it does not
        // fall back to system.
        defaults.setString("appAppearance", "dark");
        AppearancePage page(defaults, [] {});
        for (AppAppearance kind : SettingsEnums::allAppearances()) {
            QVERIFY(!AppearancePage::isSelected(page.choice("appAppearance", kind)));
        }
    }
};

QTEST_MAIN(TestAppearancePage)
#include "tst_appearancepage.moc"
