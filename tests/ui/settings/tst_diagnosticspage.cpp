#include "StoreTestKit.h"
#include "ui/kit/KitColors.h"
#include "ui/settings/DiagnosticsPage.h"
#include "ui/settings/SettingsSwitch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

struct Harness {
    // `cloud`: a cloud database is set up (on loopback; nothing here contacts it).
    explicit Harness(bool cloud = true) : store(kit.open()) {
        QTRY_VERIFY(!store.refreshing());
        if (cloud) {
            kit.defaults().setString("serviceAddress.cloudDatabase", "http://127.0.0.1:9");
            kit.defaults().setString("cloudApiToken", "maker-key");
        }
        page = std::make_unique<DiagnosticsPage>(
            store,
            [this](QString tool, QString,
                   QString) -> QCoro::Task<std::optional<DailyDiagnostics::SendError>> {
                sent.append(tool);
                co_return std::nullopt;
            },
            DiagnosticsRows::Origin{"1.0", "X"});
        page->show();
    }
    QLabel* line(const QString& toolId, int index) const {
        QWidget* row = page->findChild<QWidget*>("status-" + toolId);
        return row->findChildren<QLabel*>().at(index);
    }

    StoreTestKit kit;
    UsageStore& store;
    QStringList sent;
    std::unique_ptr<DiagnosticsPage> page;
};

}  // namespace

class TestDiagnosticsPage : public QObject {
    Q_OBJECT

private slots:
    // Each press shows "Copied" for 2 s of the clock and puts the report on the clipboard; a
    // second press 1 s later does not make the first one's 2 s longer.
    void copiedTiming() {
        Harness h;
        QGuiApplication::clipboard()->setText("old");
        QTest::mouseClick(h.page->copyButton(), Qt::LeftButton);
        QCOMPARE(h.page->copyButton()->text(), QStringLiteral("Copied"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 DiagnosticsRows::report(h.store, {"1.0", "X"}));
        h.kit.world.clock.advance(1);
        QTest::mouseClick(h.page->copyButton(), Qt::LeftButton);
        h.kit.world.clock.advance(0.9);
        QVERIFY(h.page->copied());
        h.kit.world.clock.advance(0.1);
        QVERIFY(!h.page->copied());
        QCOMPARE(h.page->copyButton()->text(), QStringLiteral("Copy Report"));
        h.kit.world.clock.advance(2);
        QCOMPARE(h.page->copyButton()->text(), QStringLiteral("Copy Report"));
    }

    // The rows follow the store: an error shows in orange as plain text, "Hidden" and "None"
    // stay quiet.
    void rowsFollowTheStore() {
        Harness h;
        h.store.setHiddenTools({"grok"});
        StoreTestKit::setLastErrors(h.store, {{"codex", "<b>Token</b> expired"}});
        QLabel* codexProblem = h.line("codex", 3);
        QCOMPARE(codexProblem->text(), QStringLiteral("Last problem: <b>Token</b> expired"));
        QCOMPARE(codexProblem->textFormat(), Qt::PlainText);
        // The orange as text: shaded to read on the page's ground.
        const QColor orange = KitColors::readableText(KitColors::systemOrange).resolve(*h.page);
        QCOMPARE(codexProblem->palette().color(codexProblem->foregroundRole()), orange);
        QLabel* grokProblem = h.line("grok", 3);
        QCOMPARE(grokProblem->text(), QStringLiteral("Last problem: Hidden"));
        QVERIFY(grokProblem->palette().color(grokProblem->foregroundRole()) != orange);
    }

    // Check Now starts a refresh; the share switch starts on and writes false.
    void checkNowAndSharing() {
        Harness h;
        h.kit.fakes.clearRecords();
        QTest::mouseClick(h.page->checkButton(), Qt::LeftButton);
        QTRY_VERIFY(!h.store.refreshing());
        QVERIFY(h.kit.fakes.log.contains("alerts"));
        QVERIFY(h.page->shareSwitch()->isChecked());
        QTest::mouseClick(h.page->shareSwitch(), Qt::LeftButton);
        QCOMPARE(h.kit.defaults().boolean("shareDiagnostics"), false);
    }

    // The sheet opens fresh each time and its closing ends the reporting.
    void reportSheet() {
        Harness h;
        QTest::mouseClick(h.page->reportButton(), Qt::LeftButton);
        QVERIFY(h.page->reporting());
        h.page->sheet()->messageEditor()->setPlainText("draft text");
        h.page->sheet()->reject();
        QTRY_VERIFY(!h.page->reporting());
        h.page->reportProblem();
        QVERIFY(h.page->reporting());
        QCOMPARE(h.page->sheet()->messageEditor()->toPlainText(), QString());
    }

    // What the page says and offers follows whether anything can be sent: without a cloud
    // database the report button is off before anyone writes a report and the footer says
    // nothing is sent; with one the footer says reports go with the account's token.
    void privacyFollowsTheCloud_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("footerSays");
        QTest::addColumn<QString>("footerNeverSays");
        QTest::newRow("no cloud database") << false << "nothing is sent"
                                           << "token";
        QTest::newRow("cloud database") << true << "cloud account's token"
                                        << "nothing is sent";
    }
    void privacyFollowsTheCloud() {
        QFETCH(bool, cloud);
        QFETCH(QString, footerSays);
        QFETCH(QString, footerNeverSays);
        Harness h(cloud);
        QCOMPARE(h.page->reportButton()->isEnabled(), cloud);
        h.page->reportProblem();
        QCOMPARE(h.page->reporting(), cloud);
        const QString footer = h.page->sharingFooter()->text();
        QVERIFY2(footer.contains(footerSays), qPrintable(footer));
        QVERIFY2(!footer.contains(footerNeverSays), qPrintable(footer));
        QVERIFY(!footer.contains("anonymous"));
        for (const QLabel* label : h.page->findChildren<QLabel*>()) {
            QVERIFY2(!label->text().contains("anonymous"), qPrintable(label->text()));
        }
        if (cloud) {
            const auto* caption = h.page->sheet()->findChild<QLabel*>("reportCaption");
            QVERIFY(caption);
            QVERIFY(caption->text().contains("cloud account's token"));
        }
    }
};

QTEST_MAIN(TestDiagnosticsPage)
#include "tst_diagnosticspage.moc"
