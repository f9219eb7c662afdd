// Every window of the gallery, in every state it shows (long plan names, via texts, versions and
// error texts with web addresses among them), light and dark, fits its width: no page wider
// than its view, no widget past its parent's edge, no text cut without an ellipsis. Run once at
// one device pixel per point and once at two.
#include "FitCheck.h"
#include "GalleryWalk.h"

#include <QLocale>
#include <QWidget>
#include <QtTest>

class TestFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void everyWindowFits_data() {
        QTest::addColumn<int>("part");
        QTest::newRow("panel") << 0;
        QTest::newRow("settings window") << 1;
        QTest::newRow("settings pages") << 2;
        QTest::newRow("welcome") << 3;
    }
    void everyWindowFits() {
        QFETCH(int, part);
        bool (*const walks[])(const GalleryVisit&) = {walkPanel, walkSettings, walkSettingsPages,
                                                      walkWelcome};
        QStringList problems;
        int seen = 0;
        const bool ok = walks[part]([&](QWidget& shown, const QString& name) {
            ++seen;
            for (const QString& problem : fitProblems(shown)) {
                problems << name + QStringLiteral(": ") + problem;
            }
            return true;
        });
        QVERIFY(ok);
        QVERIFY(seen > 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestFit)
#include "tst_fit.moc"
