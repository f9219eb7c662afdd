/*
 * Feeds a ProviderCard with hand-made values and checks the texts, colours, fill widths and
 * visibility that result, then paints a single LimitBarRow and reads its pixels. bar() builds the
 * limits for both the card table and the pixel test, and kNow is the moment from which resets, the
 * update time and the card's present are counted, so the wall clock plays no part. The card tests
 * fill a Values, pass it to setValues(), size and show the card, and then ask what is visible,
 * because a child widget is not visible until its window is shown.
 */
#include "ui/kit/BusyIndicator.h"
#include "ui/kit/KitColors.h"
#include "ui/panel/CaptionLine.h"
#include "ui/panel/LimitBarRow.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/ProviderCard.h"

#include <QtTest>

#include <limits>

namespace {

// Fixed and in UTC, so countdowns and ages come out the same on any day and in any time zone.
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Bars = QList<LimitBar>;

// `resetIn` is in seconds from kNow; without it the bar has no reset time and its row no
// countdown. `wasReset` is written only when true, so other bars keep what the initializer gave
// them.
LimitBar bar(double percent, std::optional<qint64> resetIn = {}, bool wasReset = false) {
    LimitBar b{QStringLiteral("five_hour"), QStringLiteral("Session"), percent, std::nullopt,
               std::nullopt};
    if (resetIn) {
        b.resetsAt = kNow.addSecs(*resetIn);
    }
    if (wasReset) {
        b.wasReset = true;
    }
    return b;
}

}  // namespace

class ProviderCardTest : public QObject {
    Q_OBJECT

private slots:
    // The card's cases in one table: what the first row says and draws, and which captions and
    // lines show.
    void card_data() {
        QTest::addColumn<Bars>("bars");
        QTest::addColumn<QString>("error");
        // Three bools stand side by side here and a row's values go in by position: swapping two
        // of them still passes Qt's type check but tests another case.
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("showsLeft");
        QTest::addColumn<QString>("amount");     // first row
        QTest::addColumn<QString>("caption");    // first row
        QTest::addColumn<bool>("red");           // first row's fill
        // On this track one percent is 2 pixels, so 40 used gives 80.
        QTest::addColumn<double>("fill");        // first row's fill on a 200-pixel track
        QTest::addColumn<QString>("staleLine");  // empty: none
        QTest::addColumn<QString>("errorLine");  // empty: none
        QTest::addColumn<QString>("errorSymbol");

        // With no bars there is no first row, so the amount, caption, red and fill given here are
        // placeholders that card() does not compare.
        QTest::newRow("no bars, no error")
            << Bars{} << QString() << false << false << false << QString() << QString() << false
            << 0.0 << QString() << QString() << QString();
        // An error beside bars is worded as a note on saved numbers with a clock; the next row has
        // the error without bars, which stands alone with a warning triangle.
        QTest::newRow("bars with an error: saved numbers")
            << Bars{bar(40)} << QStringLiteral("Server error 500") << false << false << false
            << QStringLiteral("40%") << QString() << false << 80.0 << QString()
            << QStringLiteral("Last saved numbers · Server error 500") << QStringLiteral("clock");
        QTest::newRow("error alone, markup shown as written")
            << Bars{} << QStringLiteral("<b>Not logged in</b>") << false << false << false
            << QString() << QString() << false << 0.0 << QString()
            << QStringLiteral("<b>Not logged in</b>")
            << QStringLiteral("exclamationmark.triangle.fill");
        // 100 - 95 leaves 5, drawn as 10 of 200 pixels. Red follows the share used, not the share
        // shown: 95 used is red although the bar is nearly empty.
        QTest::newRow("95 used shown as left")
            << Bars{bar(95)} << QString() << false << false << true << QStringLiteral("5% left")
            << QString() << true << 10.0 << QString() << QString() << QString();
        // The fill has a floor of 3 pixels, so a bar at zero can still be seen.
        QTest::newRow("0 used: a stub")
            << Bars{bar(0)} << QString() << false << false << false << QStringLiteral("0%")
            << QString() << false << 3.0 << QString() << QString() << QString();
        QTest::newRow("0 used shown as left: full")
            << Bars{bar(0)} << QString() << false << false << true << QStringLiteral("100% left")
            << QString() << false << 200.0 << QString() << QString() << QString();
        // The text keeps the real 130 while the fill stops at the full 200 pixels.
        QTest::newRow("over the limit")
            << Bars{bar(130)} << QString() << false << false << false << QStringLiteral("130%")
            << QString() << true << 200.0 << QString() << QString() << QString();
        // 100 - 130 would be -30; the text stops at 0 and the fill at its 3-pixel stub, still red
        // because 130 is used.
        QTest::newRow("over the limit shown as left")
            << Bars{bar(130)} << QString() << false << false << true << QStringLiteral("0% left")
            << QString() << true << 3.0 << QString() << QString() << QString();
        // NaN gets a dash for the number, the stub for the fill and no red.
        QTest::newRow("not a number")
            << Bars{bar(kNaN)} << QString() << false << false << false << QStringLiteral("–%")
            << QString() << false << 3.0 << QString() << QString() << QString();
        QTest::newRow("reset wins over the countdown")
            << Bars{bar(10, 600, true)} << QString() << false << false << false
            << QStringLiteral("10%") << QStringLiteral("Reset · full limit") << false << 20.0
            << QString() << QString() << QString();
        // bar() puts the reset 600 s after kNow, and the formatter that card() passes in turns it
        // back into "in 600 s".
        QTest::newRow("countdown")
            << Bars{bar(10, 600)} << QString() << false << false << false << QStringLiteral("10%")
            << QStringLiteral("in 600 s") << false << 20.0 << QString() << QString() << QString();
        QTest::newRow("stale") << Bars{bar(10)} << QString() << true << false << false
                               << QStringLiteral("10%") << QString() << false << 20.0
                               << QStringLiteral(
                                      "Updated 2 hr 15 min ago — couldn't get newer numbers")
                               << QString() << QString();
        QTest::newRow("stale while refreshing: no caption")
            << Bars{bar(10)} << QString() << true << true << false << QStringLiteral("10%")
            << QString() << false << 20.0 << QString() << QString() << QString();
    }

    void card() {
        QFETCH(Bars, bars);
        QFETCH(QString, error);
        QFETCH(bool, stale);
        QFETCH(bool, refreshing);
        QFETCH(bool, showsLeft);
        QFETCH(QString, amount);
        QFETCH(QString, caption);
        QFETCH(bool, red);
        QFETCH(double, fill);
        QFETCH(QString, staleLine);
        QFETCH(QString, errorLine);
        QFETCH(QString, errorSymbol);

        // Collects the ids given to the card's second callback; it must still be empty at the end,
        // since filling and showing the card is not a click.
        QStringList opened;
        ProviderCard card(
            [](const QDateTime& date) { return QStringLiteral("in %1 s").arg(kNow.secsTo(date)); },
            [&](const QString& id) { opened.append(id); });
        ProviderCard::Values values;
        values.report.id = QStringLiteral("codex");
        values.report.name = QStringLiteral("Codex");
        values.report.limits = bars;
        values.report.tokensLoaded = true;
        // An empty column leaves limitsError unset, so the rows without an error test its absence
        // and not an empty message.
        if (!error.isEmpty()) {
            values.report.limitsError = error;
        }
        values.stale = stale;
        values.refreshing = refreshing;
        values.showsLeft = showsLeft;
        // 2 * 3600 + 15 * 60 is 8100 s before kNow, the "2 hr 15 min ago" of the stale row.
        values.updatedAt = kNow.addSecs(-(2 * 3600 + 15 * 60));
        values.now = kNow;
        card.setValues(values);
        // The height is asked for after setValues(), so it is that of the card with its rows and
        // captions in place.
        card.resize(330, card.sizeHint().height());
        card.show();

        QCOMPARE(card.rows().size(), bars.size());
        if (!bars.isEmpty()) {
            const LimitBarRow* row = card.rows().constFirst();
            QCOMPARE(row->amountText(), amount);
            QCOMPARE(row->caption(), caption);
            QCOMPARE(row->fillColor() == KitColors::statusRed, red);
            // fillWidth() is asked directly with a 200-pixel track, so the result does not depend
            // on the width the row gets inside the 330-pixel card.
            QCOMPARE(LimitBarRow::fillWidth(bars.constFirst().percent, showsLeft, 200), fill);
        }
        // A hidden caption counts as empty, whatever text it may still hold.
        QCOMPARE(card.staleCaption().isVisible() ? card.staleCaption().text() : QString(),
                 staleLine);
        QCOMPARE(card.errorLine().isVisible() ? card.errorLine().text() : QString(), errorLine);
        if (!errorLine.isEmpty()) {
            QCOMPARE(card.errorLine().symbol(), errorSymbol);
        }
        // Stale numbers fade their rows, whatever the caption does.
        QCOMPARE(card.rowsOpacity(), stale ? 0.5 : 1.0);
        QCOMPARE(opened, QStringList{});
    }

    // Tokens not yet counted: "Counting tokens…" after a turning ring, which stops with the
    // card's window; counted, the line goes.
    void countingTokensTurns() {
        ProviderCard card([](const QDateTime&) { return QString(); }, {});
        ProviderCard::Values values;
        values.report.id = QStringLiteral("claude");
        values.report.name = QStringLiteral("Claude Code");
        values.report.tokensLoaded = false;
        values.now = kNow;
        card.setValues(values);
        card.resize(330, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The line and its ring are looked up once and used until the end, so the card has to keep
        // the same widgets through hide, show and a second setValues().
        const CaptionLine& line = card.countingLine();
        QCOMPARE(line.text(), QStringLiteral("Counting tokens…"));
        QVERIFY(line.busy());
        auto* ring = line.findChild<BusyIndicator*>();
        QVERIFY(ring && ring->turning());
        card.hide();
        QVERIFY(!ring->turning());
        // Showing the card again must restart the ring by itself: no new values are set in
        // between.
        card.show();
        QVERIFY(ring->turning());
        values.report.tokensLoaded = true;
        card.setValues(values);
        // The card is still shown here, so this proves that the line itself was hidden.
        QVERIFY(!line.isVisible());
        QVERIFY(!ring->turning());
    }

    // A drawn row: the fill starts at the left in the tool's colour, red from 90 %.
    void rowPixels_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QColor>("color");
        QTest::newRow("tool colour") << 50.0 << KitColors::toolAccentColor(QStringLiteral("codex"));
        // Exactly 90 is the edge: the red range includes it.
        QTest::newRow("red") << 90.0 << KitColors::statusRed;
    }

    void rowPixels() {
        QFETCH(double, percent);
        QFETCH(QColor, color);
        LimitBarRow row;
        row.setBar(bar(percent), KitColors::toolAccentColor(QStringLiteral("codex")), false,
                   QString());
        // At a width of 200 the fill ends at pixel 100 for 50 % and at 180 for 90 %.
        row.resize(200, row.sizeHint().height());
        const QImage image = row.grab().toImage();
        // The bar lies along the bottom of the row, so two pixels above the lower edge is inside
        // it.
        const int barY = row.sizeHint().height() - 2;
        // Five pixels before the end of the fill, 95 for 50 % and 175 for 90 %, keeps clear of its
        // edge.
        const QColor inside = image.pixelColor(int(200 * percent / 100) - 5, barY);
        // Red and blue may be off by up to 7 to allow for rounding in the painting.
        QVERIFY2(qAbs(inside.red() - color.red()) < 8 && qAbs(inside.blue() - color.blue()) < 8,
                 qPrintable(inside.name()));
        // Pixel 196 is past the fill in both rows, so it must show something other than the fill's
        // colour.
        const QColor beyond = image.pixelColor(196, barY);
        QVERIFY(beyond != inside);
    }
};

// Supplies main() with the application object that widgets need; the .moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ProviderCardTest)
#include "tst_providercard.moc"
