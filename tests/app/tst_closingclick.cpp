#include "FakeClock.h"
#include "app/ClosingClick.h"

#include <QtTest>

// Without word of the presses from an X server (here the offscreen platform, as on Wayland),
// only a tray activation that comes right after the panel closed is taken for the closing click.
class ClosingClickTest : public QObject {
    Q_OBJECT

private slots:
    void withoutWordOfThePresses_data() {
        QTest::addColumn<bool>("byPress");
        QTest::addColumn<bool>("openedSince");
        QTest::addColumn<double>("after");  // seconds from the closing to the activation
        QTest::addColumn<bool>("claimed");
        QTest::newRow("focus lost, activated at once") << false << false << 0.0 << true;
        QTest::newRow("focus lost, activated soon after") << false << false << 0.25 << true;
        QTest::newRow("focus lost, activated later") << false << false << 0.35 << false;
        QTest::newRow("a press, activated soon after") << true << false << 0.25 << true;
        QTest::newRow("a press, activated later") << true << false << 0.35 << false;
        QTest::newRow("opened again since") << false << true << 0.1 << false;
    }
    void withoutWordOfThePresses() {
        QFETCH(bool, byPress);
        QFETCH(bool, openedSince);
        QFETCH(double, after);
        QFETCH(bool, claimed);
        FakeClock clock;
        ClosingClick closing(clock);
        closing.panelClosed(byPress ? std::optional<QPoint>(QPoint(900, 790)) : std::nullopt);
        if (openedSince) {
            closing.panelOpened();
        }
        clock.advance(after);
        QCOMPARE(closing.claim(), claimed);
        // Only one activation belongs to a click.
        QVERIFY(!closing.claim());
    }
};

QTEST_MAIN(ClosingClickTest)
#include "tst_closingclick.moc"
