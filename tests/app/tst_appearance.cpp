#include "FakeSettingsPortal.h"
#include "TestEnvironment.h"
#include "app/Appearance.h"
#include "platform/linux/ColorSchemePortal.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QWidget>
#include <QtTest>

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

QColor windowColor(const QPalette& palette) {
    return palette.color(QPalette::Window);
}

}  // namespace

Q_DECLARE_METATYPE(AppAppearance)

class AppearanceTest : public QObject {
    Q_OBJECT

private slots:
    void rules_data() {
        QTest::addColumn<QVariant>("separate");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<AppAppearance>("windowsLook");
        QTest::addColumn<AppAppearance>("panelLook");
        const QVariant absent;
        const auto system = AppAppearance::system;
        const auto light = AppAppearance::light;
        const auto dark = AppAppearance::dark;

        QTest::newRow("nothing stored") << absent << ""
                                        << ""
                                        << "" << system << system;
        QTest::newRow("together: the app look rules both") << QVariant(false) << "Dark"
                                                           << "Light"
                                                           << "Light" << dark << dark;
        QTest::newRow("separate: windows light, panel unset follows the system")
            << QVariant(true) << "Dark"
            << "Light"
            << "" << light << system;
        QTest::newRow("separate: each its own") << QVariant(true) << ""
                                                << "Dark"
                                                << "Light" << dark << light;
        QTest::newRow("lower-case text is unknown") << QVariant(false) << "dark"
                                                    << ""
                                                    << "" << system << system;
        QTest::newRow("separate stored as text reads as off")
            << QVariant(QStringLiteral("true")) << "Light"
            << "Dark"
            << "Dark" << light << light;
    }

    void rules() {
        QFETCH(QVariant, separate);
        QFETCH(QString, app);
        QFETCH(QString, windows);
        QFETCH(QString, panel);
        QFETCH(AppAppearance, windowsLook);
        QFETCH(AppAppearance, panelLook);

        TestEnvironment world;
        Defaults& defaults = *world.defaults;
        if (separate.metaType().id() == QMetaType::Bool) {
            defaults.setBoolean(QStringLiteral("appearanceSeparate"), separate.toBool());
        } else if (separate.isValid()) {
            defaults.setString(QStringLiteral("appearanceSeparate"), separate.toString());
        }
        const std::pair<QString, QString> texts[] = {{QStringLiteral("appAppearance"), app},
                                                     {QStringLiteral("appearanceWindows"), windows},
                                                     {QStringLiteral("appearancePanel"), panel}};
        for (const auto& [key, text] : texts) {
            if (!text.isEmpty()) {
                defaults.setString(key, text);
            }
        }
        QCOMPARE(Appearance::windowsAppearance(defaults), windowsLook);
        QCOMPARE(Appearance::panelAppearance(defaults), panelLook);
    }

    // The windows and the panel each get their own look, and every application is announced.
    void appliesToApplicationAndPanel() {
        TestEnvironment world;
        Defaults& defaults = *world.defaults;
        defaults.setBoolean(QStringLiteral("appearanceSeparate"), true);
        defaults.setString(QStringLiteral("appearanceWindows"), QStringLiteral("Light"));
        defaults.setString(QStringLiteral("appearancePanel"), QStringLiteral("Dark"));
        Appearance appearance(defaults, nullptr);
        QWidget panel;
        QSignalSpy announced(&appearance, &Appearance::appAppearanceChanged);

        appearance.applyAppearance();
        appearance.applyToPanel(panel);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::light()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::dark()));

        defaults.setBoolean(QStringLiteral("appearanceSeparate"), false);
        defaults.setString(QStringLiteral("appAppearance"), QStringLiteral("Dark"));
        appearance.applyAppearance();
        appearance.applyToPanel(panel);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::dark()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::dark()));
    }

    // "System" follows the desktop: the portal's answer at start, then each change it sends.
    void systemFollowsTheDesktop() {
        FakeSettingsPortal portal;
        QVERIFY(portal.serving());
        portal.set(kAppearance, kColorScheme, 1u);

        TestEnvironment world;
        ColorSchemePortal desktop(QDBusConnection::sessionBus());
        Appearance appearance(*world.defaults, &desktop);
        QWidget panel;
        QObject::connect(&appearance, &Appearance::appAppearanceChanged, &panel,
                         [&] { appearance.applyToPanel(panel); });
        appearance.applyAppearance();

        QTRY_COMPARE(desktop.scheme(), ColorSchemePortal::Scheme::dark);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::dark()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::dark()));

        portal.change(kAppearance, kColorScheme, 2u);
        QTRY_COMPARE(desktop.scheme(), ColorSchemePortal::Scheme::light);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::light()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::light()));
    }
};

QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
