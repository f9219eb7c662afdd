/*
 * Checks how the stored look settings and the desktop's colour scheme turn into the palettes of
 * the application and of the panel. Tests store settings in a fresh environment, let Appearance
 * apply them and compare the result with Palettes::light() or Palettes::dark(). Where the desktop
 * has a say, a fake portal is given its value first, then a ColorSchemePortal reads it over the
 * session bus and is handed to Appearance. The application's palette and style belong to the whole
 * process and outlast a test, so tests that depend on their starting state set it themselves.
 */
#include "FakeLoginItem.h"
#include "FakeSettingsPortal.h"
#include "ShownContrast.h"
#include "StoreTestKit.h"
#include "TestEnvironment.h"
#include "app/Appearance.h"
#include "platform/linux/ColorSchemePortal.h"
#include "ui/kit/KitStyle.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPushButton>
#include <QStyleFactory>
#include <QWidget>
#include <QtTest>

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// One role stands for the whole palette here, which is enough to tell the light look from the dark
// one; noPreferenceIsLight compares more roles.
QColor windowColor(const QPalette& palette) {
    return palette.color(QPalette::Window);
}

// The palette the platform gave the application, before any test changed it.
const QPalette& platformPalette() {
    // Evaluated on the first call only, so that call has to come before any test sets a palette;
    // later calls return this same copy.
    static const QPalette palette = QApplication::palette();
    return palette;
}

// The fill of a button as it draws itself, inside its rounded edge.
QColor fill(QPushButton& button) {
    // A grab is measured in device pixels, while button.size() is in logical ones; the image's
    // ratio links the two.
    const QImage drawn = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = drawn.devicePixelRatio();
    // Takes 6 off the left and right and 4 off the top and bottom. A 100 by 30 button leaves 88 by
    // 22 at (6, 4); with a ratio of 2 the copied part is 176 by 44 at (12, 8).
    const QRect inside = QRect(QPoint(), button.size()).adjusted(6, 4, -6, -4);
    return shownColours(drawn.copy(QRect(inside.topLeft() * ratio, inside.size() * ratio))).ground;
}

}  // namespace

// The data columns and QFETCH carry the enum through Qt's metatype system, and the macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(AppAppearance)

class AppearanceTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this ahead of every test, so the palette is captured while it is still
    // untouched.
    void initTestCase() { (void)platformPalette(); }

    void rules_data() {
        QTest::addColumn<QVariant>("separate");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<AppAppearance>("windowsLook");
        QTest::addColumn<AppAppearance>("panelLook");
        // An invalid variant means the key isn't stored at all, which differs from a stored false.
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
        // The app look "Dark" must not fill in for the missing panel text: with separate looks on,
        // an unset one is system, not the app's.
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
        // Text "true" is not a boolean, so the looks count as together and "Light" wins over both
        // "Dark" texts.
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
        // The choice goes by the stored type, not the value: toBool() would turn the text "true"
        // into true and the row would no longer test a setting of the wrong type. An absent
        // variant passes both branches and writes nothing.
        if (separate.metaType().id() == QMetaType::Bool) {
            defaults.setBoolean(QStringLiteral("appearanceSeparate"), separate.toBool());
        } else if (separate.isValid()) {
            defaults.setString(QStringLiteral("appearanceSeparate"), separate.toString());
        }
        const std::pair<QString, QString> texts[] = {{QStringLiteral("appAppearance"), app},
                                                     {QStringLiteral("appearanceWindows"), windows},
                                                     {QStringLiteral("appearancePanel"), panel}};
        for (const auto& [key, text] : texts) {
            // An empty column leaves its key unset instead of storing an empty text.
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
        // No desktop is needed, as every look in this test is stated outright and none falls back
        // to system.
        Appearance appearance(defaults, nullptr);
        QWidget panel;
        // The spy counts from here on, so the single announcement expected below has to come from
        // the two apply calls, not from construction.
        QSignalSpy announced(&appearance, &Appearance::appAppearanceChanged);

        appearance.applyAppearance();
        appearance.applyToPanel(panel);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::light()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::dark()));

        // The separate texts "Light" and "Dark" stay stored; turning the switch off must make them
        // count for nothing, so the windows go from light to dark.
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
        // The value is set before ColorSchemePortal exists, so it can only arrive as the answer to
        // its first question. In these tests 1 is dark, 2 is light and 0 is no preference.
        portal.set(kAppearance, kColorScheme, 1u);

        TestEnvironment world;
        ColorSchemePortal desktop(QDBusConnection::sessionBus());
        Appearance appearance(*world.defaults, &desktop);
        QWidget panel;
        // The panel is repainted only through this signal, so its checks below also prove that
        // each change of the desktop is announced. With the panel as context, the connection ends
        // when the panel goes.
        QObject::connect(&appearance, &Appearance::appAppearanceChanged, &panel,
                         [&] { appearance.applyToPanel(panel); });
        appearance.applyAppearance();

        // Waits with the event loop running, since the answer comes over D-Bus. The plain
        // comparisons after it demand that both palettes have changed by the time scheme() reports
        // the new value.
        QTRY_COMPARE(desktop.scheme(), ColorSchemePortal::Scheme::dark);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::dark()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::dark()));

        portal.change(kAppearance, kColorScheme, 2u);
        QTRY_COMPARE(desktop.scheme(), ColorSchemePortal::Scheme::light);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::light()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::light()));

        // A desktop that then states no preference gets the light look too.
        portal.change(kAppearance, kColorScheme, 1u);
        // Going back to dark first makes the light look below a real change, not one left over
        // from the value 2.
        QTRY_COMPARE(desktop.scheme(), ColorSchemePortal::Scheme::dark);
        portal.change(kAppearance, kColorScheme, 0u);
        QTRY_COMPARE(desktop.scheme(), ColorSchemePortal::Scheme::noPreference);
        QCOMPARE(windowColor(QApplication::palette()), windowColor(Palettes::light()));
        QCOMPARE(windowColor(panel.palette()), windowColor(Palettes::light()));
    }

    // Where the desktop states no light or dark preference (no portal, a portal without the
    // setting, or its value 0), "System" is our tested light look, never the platform's palette.
    void noPreferenceIsLight_data() {
        QTest::addColumn<bool>("portalRuns");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("no portal") << false << QVariant();
        QTest::newRow("no such setting") << true << QVariant();
        QTest::newRow("no preference") << true << QVariant(0u);
    }
    void noPreferenceIsLight() {
        QFETCH(bool, portalRuns);
        QFETCH(QVariant, value);
        // An earlier test may have left the light palette behind, which would let this one pass
        // without Appearance doing anything.
        QApplication::setPalette(platformPalette());
        FakeSettingsPortal portal;
        if (value.isValid()) {
            portal.set(kAppearance, kColorScheme, value);
        }
        TestEnvironment world;
        std::unique_ptr<ColorSchemePortal> desktop;
        // The fake portal object exists in every row; the row without a portal differs by giving
        // Appearance a null pointer.
        if (portalRuns) {
            desktop = std::make_unique<ColorSchemePortal>(QDBusConnection::sessionBus());
        }
        Appearance appearance(*world.defaults, desktop.get());
        appearance.applyAppearance();
        // The palette is copied out before the panel is destroyed. Nothing waits for the portal
        // here, so the light look must hold from the first apply.
        const QPalette panelLook = [&] {
            QWidget panel;
            appearance.applyToPanel(panel);
            return panel.palette();
        }();
        for (const QPalette& shown : {QApplication::palette(), panelLook}) {
            // Several roles are compared because a platform palette could share the light window
            // colour and still differ in its placeholder, highlight or link.
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::PlaceholderText,
                                             QPalette::Highlight, QPalette::Link}) {
                QCOMPARE(shown.color(role), Palettes::light().color(role));
            }
        }
    }

    // On the first start the welcome is up before the desktop's portal has answered, and the
    // desktop's look may change while it is open: its buttons, drawn first in another look,
    // take each new one (the filled one, the plain one and the one of a sign-in that waits).
    void welcomeFollowsTheLook_data() {
        // Both columns hold the raw values the portal sends, so the rows can pass them on
        // unchanged.
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("then");
        QTest::newRow("no preference, then dark") << 0u << 1u;
        QTest::newRow("light, then dark") << 2u << 1u;
        QTest::newRow("dark, then light") << 1u << 2u;
    }
    void welcomeFollowsTheLook() {
        QFETCH(uint, first);
        QFETCH(uint, then);
        KitStyle::install();
        // Starts from the platform's palette, so the buttons have a different look to leave
        // behind.
        QApplication::setPalette(platformPalette());
        FakeSettingsPortal portal;
        QVERIFY(portal.serving());
        portal.set(kAppearance, kColorScheme, first);

        StoreTestKit kit;
        UsageStore& store = kit.open();
        ColorSchemePortal desktop(QDBusConnection::sessionBus());
        Appearance appearance(kit.defaults(), &desktop);
        appearance.applyAppearance();
        FakeLoginItem loginItem;
        // Only "cursor" is reported as waiting for a sign-in, which gives the view a cancel button
        // to check.
        SignInWait cursorWaits{[](const QString& id) { return id == QStringLiteral("cursor"); },
                               [](const QString&) {
                               }};
        Onboarding onboarding(
            kit.defaults(),
            OnboardingServices{
                kit.fakes.alerts, loginItem, {}, nullptr, nullptr, {}, cursorWaits, {}});
        onboarding.showOnboarding(store);
        OnboardingView& view = *onboarding.view();
        // Moves on from the opening step before the buttons are looked up by object name.
        view.next();
        auto* primary = view.findChild<QPushButton*>(QStringLiteral("primary"));
        auto* back = view.findChild<QPushButton*>(QStringLiteral("back"));
        auto* cancel = view.findChild<QPushButton*>(QStringLiteral("cancelSignIn"));
        QVERIFY(cancel != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(onboarding.window()));
        // Any value other than 1 or 2 maps to no preference, as 0 does.
        const auto scheme = [](uint value) {
            return value == 1   ? ColorSchemePortal::Scheme::dark
                   : value == 2 ? ColorSchemePortal::Scheme::light
                                : ColorSchemePortal::Scheme::noPreference;
        };
        // Reads the buttons as drawn, not their palettes, so a button that kept its old colours
        // fails. The plain ones take the Button role in the dark look but Base in the light one.
        const auto showsLook = [&](bool dark) {
            const QPalette look = dark ? Palettes::dark() : Palettes::light();
            QCOMPARE(fill(*primary), look.color(QPalette::Highlight));
            QVERIFY(KitColors::contrast(Qt::white, fill(*primary)) >= 4.5);
            QCOMPARE(fill(*back), look.color(dark ? QPalette::Button : QPalette::Base));
            QCOMPARE(fill(*cancel), look.color(dark ? QPalette::Button : QPalette::Base));
        };
        QTRY_COMPARE(desktop.scheme(), scheme(first));
        // Delivers events still queued after the scheme changed, so the buttons have taken the new
        // palette before they are grabbed.
        QCoreApplication::processEvents();
        // Only 1 is dark: for a first value of 0 or 2 the light look is expected.
        showsLook(first == 1);

        portal.change(kAppearance, kColorScheme, then);
        QTRY_COMPARE(desktop.scheme(), scheme(then));
        QCoreApplication::processEvents();
        showsLook(then == 1);
        onboarding.window()->close();
        // Takes KitStyle off the application again, as the style would otherwise stay for whatever
        // runs next.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
};

// Palettes, widgets and grabs need a full QApplication, which this main creates.
QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
