#include "TestEnvironment.h"
#include "app/Appearance.h"
#include "platform/linux/ColorSchemePortal.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QWidget>
#include <QtTest>

namespace {

// The desktop portal's settings, served on a connection of its own so that our asynchronous
// calls travel over the bus as they do to a real portal.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakeSettingsPortal(uint scheme) : scheme_(scheme) {}

    void change(uint scheme) {
        scheme_ = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        connection().send(signal);
    }

    static QDBusConnection connection() {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-portal"));
    }

public slots:
    // Older portals wrap the value in a second variant, as this one does.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme")) {
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
        }
        return QDBusVariant(QString());
    }

private:
    uint scheme_;
};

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
        QDBusConnection portalBus = FakeSettingsPortal::connection();
        QVERIFY(portalBus.isConnected());
        FakeSettingsPortal portal(1);
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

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

        portal.change(2);
        QTRY_COMPARE(desktop.scheme(), ColorSchemePortal::Scheme::light);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::light()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::light()));

        portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        portalBus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }
};

QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
