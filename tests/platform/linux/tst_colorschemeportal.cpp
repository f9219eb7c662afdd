/*
 * Checks how a value as it arrives over D-Bus is turned into a colour scheme, passing one table
 * row at a time to ColorSchemePortal::schemeFromValue. The values are built in memory, so neither
 * a bus nor a GUI application is needed.
 */
#include "platform/linux/ColorSchemePortal.h"

#include <QDBusVariant>
#include <QTest>

class TestColorSchemePortal : public QObject {
    Q_OBJECT

private slots:
    void portalValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("scheme");
        const int none = static_cast<int>(ColorSchemePortal::Scheme::noPreference);
        const int dark = static_cast<int>(ColorSchemePortal::Scheme::dark);
        const int light = static_cast<int>(ColorSchemePortal::Scheme::light);
        QTest::newRow("dark") << QVariant(1u) << dark;
        QTest::newRow("light") << QVariant(2u) << light;
        QTest::newRow("no preference") << QVariant(0u) << none;
        QTest::newRow("out of range") << QVariant(7u) << none;
        // Both QDBusVariant layers have to come off before the 1 can be read; removing just one
        // would leave another variant, not a number.
        QTest::newRow("wrapped twice")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))) << dark;
        QTest::newRow("text is not a scheme") << QVariant(QStringLiteral("1")) << none;
        QTest::newRow("nothing") << QVariant() << none;
    }

    void portalValues() {
        QFETCH(QVariant, value);
        QFETCH(int, scheme);
        QCOMPARE(static_cast<int>(ColorSchemePortal::schemeFromValue(value)), scheme);
    }
};

QTEST_GUILESS_MAIN(TestColorSchemePortal)
#include "tst_colorschemeportal.moc"
