/*
 * Checks the usage forecast from its arithmetic up to the widget that shows it: the pace computed
 * from a limit bar and past samples, the sentence made from that pace, the geometry and hover
 * readout of the sparkline, and the view that joins them. The calculations take the current time
 * as an argument and the view gets a fake clock, so results don't depend on when the tests run.
 * Table-driven slots take their rows from the slot of the same name ending in _data. The view test
 * is the one that goes through a real history, which it fills by moving the clock between two
 * recordings.
 */
#include "FakeClock.h"
#include "platform/Defaults.h"
#include "store/UsageHistory.h"
#include "ui/kit/Pace.h"
#include "ui/kit/PaceView.h"
#include "ui/kit/Sparkline.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// The title stays "Current session" for other ids too, so the week wording expected in paceText
// can come only from the id.
LimitBar firstBar(double percent, const QDateTime& reset, const QString& id = "five_hour") {
    return LimitBar{id, QStringLiteral("Current session"), percent, reset, std::nullopt};
}

// Positive offsets lie in the past: sample(1000, 40) is 40 % a thousand seconds before kNow. The
// pace rows list the oldest sample first.
UsageSample sample(qint64 secondsBeforeNow, double pct) {
    return UsageSample{kNow.addSecs(-secondsBeforeNow), pct, 0};
}

}  // namespace

class PaceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots. The "3:45 PM" expected by runsOutText is the US English time
    // format and would differ under another default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void pace_data() {
        QTest::addColumn<QList<UsageSample>>("samples");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("resetIn");
        QTest::addColumn<int>("kind");
        // Compared only when the outcome is runsOut; the 0 in the other rows is a filler.
        QTest::addColumn<qint64>("runsOutIn");  // seconds from now, for runsOut
        using K = Pace::Kind;
        // 10 % in 1000 s: 0.01 %/s. From 50 %, 50 % left lasts 5000 s.
        const QList<UsageSample> rising{sample(1000, 40), sample(0, 50)};
        QTest::newRow("one sample") << QList<UsageSample>{sample(0, 50)} << 50.0 << qint64(9000)
                                    << int(K::notEnoughData) << qint64(0);
        // The samples must span more than 600 s: exactly 600 is still too little, and the next
        // row's 601 is enough.
        QTest::newRow("600 s apart") << QList<UsageSample>{sample(600, 40), sample(0, 50)} << 50.0
                                     << qint64(9000) << int(K::notEnoughData) << qint64(0);
        // 10 % in 601 s leaves 50 / (10 / 601) = 3005 s for the remaining 50 %, well before the
        // reset at 9000 s.
        QTest::newRow("601 s apart, rising")
            << QList<UsageSample>{sample(601, 40), sample(0, 50)} << 50.0 << qint64(9000)
            << int(K::runsOut) << qint64(3005);
        // With no rise the rate is zero, so there is no run-out time to divide out.
        QTest::newRow("flat") << QList<UsageSample>{sample(1000, 50), sample(0, 50)} << 50.0
                              << qint64(9000) << int(K::lastsUntilReset) << qint64(0);
        // A negative rate would put the run-out in the past; it counts as lasting instead.
        QTest::newRow("falling") << QList<UsageSample>{sample(1000, 60), sample(0, 50)} << 50.0
                                 << qint64(9000) << int(K::lastsUntilReset) << qint64(0);
        // Run-out and reset both fall at 5000 s, and a tie counts as lasting. The next row moves
        // the reset one second later, which is enough to turn the outcome.
        QTest::newRow("runs out at the reset")
            << rising << 50.0 << qint64(5000) << int(K::lastsUntilReset) << qint64(0);
        QTest::newRow("runs out a second before")
            << rising << 50.0 << qint64(5001) << int(K::runsOut) << qint64(5000);
        // The current share comes from the bar, not the last sample.
        QTest::newRow("bar ahead of samples")
            << rising << 90.0 << qint64(5000) << int(K::runsOut) << qint64(1000);
        // A rate so small the run-out lies beyond any date: compared before any conversion.
        QTest::newRow("tiny rate") << QList<UsageSample>{sample(1000, 0), sample(0, 1e-290)} << 0.0
                                   << qint64(9000) << int(K::lastsUntilReset) << qint64(0);
        // 1e-9 % in 1000 s is 1e-12 % a second, so the full 100 % would take 1e14 s, far past the
        // reset.
        QTest::newRow("tiny but nonzero")
            << QList<UsageSample>{sample(1000, 0), sample(0, 1e-9)} << 0.0 << qint64(9000)
            << int(K::lastsUntilReset) << qint64(0);
        // Above 100 % nothing is left: it has run out, now, not at some past moment.
        QTest::newRow("above 100")
            << rising << 120.0 << qint64(5000) << int(K::runsOut) << qint64(0);
        // These samples give a forecast in the rows above, so the bar's NaN alone must be what
        // prevents one here.
        QTest::newRow("not a number")
            << rising << std::nan("") << qint64(5000) << int(K::notEnoughData) << qint64(0);
    }
    void pace() {
        QFETCH(QList<UsageSample>, samples);
        QFETCH(double, percent);
        QFETCH(qint64, resetIn);
        QFETCH(int, kind);
        QFETCH(qint64, runsOutIn);
        // The leading :: is needed because this slot has the same name as the free function and
        // hides it.
        const Pace got = ::pace(firstBar(percent, kNow.addSecs(resetIn)), samples, kNow);
        QCOMPARE(int(got.kind), kind);
        if (got.kind == Pace::Kind::runsOut) {
            QCOMPARE(kNow.secsTo(got.runsOutAt), runsOutIn);
        }
    }

    void paceText_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        // The "not used yet" wording depends on the share as well as the pace: 0.4 rounds to 0 %
        // and gets it, while 0.5 rounds to 1 % and doesn't.
        QTest::newRow("0.4 session") << 0.4 << "five_hour"
                                     << "Not used yet this session";
        QTest::newRow("0.4 week") << 0.4 << "seven_day"
                                  << "Not used yet this week";
        QTest::newRow("0.5") << 0.5 << "five_hour"
                             << "Learning your pace…";
        QTest::newRow("not a number") << std::nan("") << "five_hour"
                                      << "Learning your pace…";
    }
    void paceText() {
        QFETCH(double, percent);
        QFETCH(QString, id);
        QFETCH(QString, text);
        QCOMPARE(::paceText(Pace{}, firstBar(percent, kNow, id)), text);
        // Once there is a forecast, the share no longer matters: even the 0.4 rows must give this
        // sentence.
        QCOMPARE(::paceText(Pace{Pace::Kind::lastsUntilReset, {}}, firstBar(percent, kNow, id)),
                 QStringLiteral("On pace to last until reset"));
    }

    void runsOutText() {
        // Built without a time zone, so it is local time and reads 3:45 PM on a machine in any
        // zone.
        const Pace outcome{Pace::Kind::runsOut, QDateTime(QDate(2026, 12, 16), QTime(15, 45))};
        QCOMPARE(::paceText(outcome, firstBar(50, kNow)),
                 QStringLiteral("At your current speed, runs out at 3:45 PM"));
    }

    // Points of a 100 × 40 chart over the five hours before the reset.
    void sparklinePoints_data() {
        QTest::addColumn<qint64>("beforeReset");
        QTest::addColumn<double>("pct");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("window start, 0 %") << qint64(18000) << 0.0 << QPointF(0, 40);
        // x is the elapsed part of 18000 s times the width, and y counts down from the top: 9000 s
        // gives 50, and 50 % gives 40 - 20 = 20.
        QTest::newRow("middle, 50 %") << qint64(9000) << 50.0 << QPointF(50, 20);
        QTest::newRow("at the reset, 100 %") << qint64(0) << 100.0 << QPointF(100, 0);
        QTest::newRow("150 % on the top edge") << qint64(9000) << 150.0 << QPointF(50, 0);
        // Unclamped, x would be about -67. The sample moves to the left edge but keeps its height:
        // 20 % of 40 is 8, so y is 32.
        QTest::newRow("before the window on the left") << qint64(30000) << 20.0 << QPointF(0, 32);
        QTest::newRow("negative kept on the bottom edge")
            << qint64(9000) << -5.0 << QPointF(50, 40);
        QTest::newRow("not a number on the bottom")
            << qint64(9000) << std::nan("") << QPointF(50, 40);
    }
    void sparklinePoints() {
        QFETCH(qint64, beforeReset);
        QFETCH(double, pct);
        QFETCH(QPointF, point);
        // The reset is an hour after kNow, so the row at the reset is a sample later than now. It
        // still lands on the right edge, as the window ends at the reset.
        const QDateTime reset = kNow.addSecs(3600);
        Sparkline::Data data{
            {UsageSample{reset.addSecs(-beforeReset), pct, 0}}, reset, Qt::red, kNow};
        const QList<QPointF> points = Sparkline::points(data, 100, 40);
        QCOMPARE(points.size(), 1);
        QCOMPARE(points.constFirst(), point);
    }

    void sparklineHover() {
        const QList<QPointF> points{{10, 0}, {30, 0}, {30, 5}, {90, 0}};
        QCOMPARE(Sparkline::nearest(points, 20), 0);  // half-way: the earlier one
        QCOMPARE(Sparkline::nearest(points, 30), 1);  // same x twice: the earlier one
        QCOMPARE(Sparkline::nearest(points, 200), 3);
        QCOMPARE(Sparkline::nearest({}, 20), std::nullopt);
        // The readout's centre stays at least 34 from either edge: 2 moves up to 34, and 299 moves
        // down to 300 - 34 = 266.
        QCOMPARE(Sparkline::readoutCentreX(2, 300), 34.0);
        QCOMPARE(Sparkline::readoutCentreX(299, 300), 266.0);
        QCOMPARE(Sparkline::readoutCentreX(150, 300), 150.0);
        QCOMPARE(Sparkline::readoutText(41.5), QStringLiteral("42% used"));
        QCOMPARE(Sparkline::readoutText(std::nan("")), QStringLiteral("–% used"));
    }

    // Thousands of samples out of order, some not numbers: drawn without fault.
    void sparklineBadSamples() {
        QList<UsageSample> samples;
        for (int i = 0; i < 5000; ++i) {
            // 7919 shares no factor with 20000, so the 5000 times are all different and jump back
            // and forth. The values run from -100 to 199, past both ends of the scale, with NaN at
            // each multiple of 97.
            samples.append(UsageSample{kNow.addSecs(-((i * 7919) % 20000)),
                                       i % 97 == 0 ? std::nan("") : (i % 300) - 100.0, 0});
        }
        Sparkline::Data data{samples, kNow.addSecs(60), Qt::red, kNow};
        QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Declared after the image so that it is destroyed first; a painter must not outlive the
        // device it paints on.
        QPainter painter(&image);
        Sparkline::paint(painter, QRectF(0, 40, 300, 40), data, 150.0, false);
        for (const QPointF& p : Sparkline::points(data, 300, 40)) {
            QVERIFY(p.x() >= 0 && p.x() <= 300 && p.y() >= 0 && p.y() <= 40);
        }
        // No reset and no samples: a window of its own, nothing to plot.
        QCOMPARE(Sparkline::window(Sparkline::Data{{}, std::nullopt, Qt::red, kNow}).seconds, 1.0);
    }

    // The block reads the history at each look: nothing without bars, the row alone while it
    // learns, the chart once the samples predict.
    void paceView() {
        // Starting 1200 s early puts the two recordings further apart than the 600 s a forecast
        // needs.
        FakeClock clock(kNow.addSecs(-1200));
        Defaults defaults;
        UsageHistory history(defaults, clock);
        const QDateTime reset = kNow.addSecs(3600);
        ProviderReport report;
        report.id = QStringLiteral("claude");
        // Declared after the history and the clock it reads, so that it is destroyed before them.
        PaceView view(history, clock);
        view.setReport(report);
        QCOMPARE(view.sizeHint().height(), 0);
        QCOMPARE(view.currentText(), QString());

        report.limits = {firstBar(20, reset)};
        history.record({report});
        view.setReport(report);
        QCOMPARE(view.currentText(), QStringLiteral("Learning your pace…"));
        QVERIFY(!view.showsChart());
        const int rowOnly = view.sizeHint().height();

        // The clock must move before the second recording, which would otherwise share the first
        // one's time. From 20 % to 80 % in 1200 s is 0.05 % a second, so the last 20 % lasts 400
        // s, well short of the reset at 3600 s.
        clock.setNow(kNow);
        report.limits = {firstBar(80, reset)};
        history.record({report});
        // No new report: the view still reads the history afresh.
        QVERIFY(view.showsChart());
        QVERIFY(view.sizeHint().height() > rowOnly);
        QVERIFY(view.currentText().startsWith(QStringLiteral("At your current speed")));
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included here,
// after the class definition.
QTEST_MAIN(PaceTest)
#include "tst_pace.moc"
