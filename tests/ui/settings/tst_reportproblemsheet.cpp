/*
 * Drives a real ReportProblemSheet window against a fake sender, so nothing leaves the process and
 * each test decides when and how a send ends. A test fills in the form, sends by click, key or
 * direct call, reads what arrived in the Gate, then emits the Gate's signal to finish the waiting
 * send. The order matters: an answer emitted before a send is waiting is lost. The send rule
 * itself is checked apart from any window, through the static canSend.
 */
#include "LookRows.h"
#include "ShownContrast.h"
#include "ui/panel/Palettes.h"
#include "ui/settings/ReportProblemSheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <qcoro/qcorosignal.h>

namespace {

using SendError = DailyDiagnostics::SendError;

// Holds every send until the test answers it, and keeps what was sent.
class Gate : public QObject {
    Q_OBJECT
public:
    struct Sent {
        QString tool, message, contact;
    };
    // A QCoro task runs at once up to its first suspension, so the texts are in the list by the
    // time the sender returns its task. Tests can therefore read them straight after a click,
    // without waiting.
    ReportProblemSheet::Sender sender() {
        return [this](QString tool, QString message,
                      QString contact) -> QCoro::Task<std::optional<SendError>> {
            sent.append({tool, message, contact});
            // A signal with one argument yields that argument itself. One emission wakes every
            // send waiting at that moment.
            const std::optional<SendError> answer = co_await qCoro(this, &Gate::answered);
            co_return answer;
        };
    }
    QList<Sent> sent;

signals:
    // An empty optional means the send succeeded; a value is the reason it failed.
    void answered(std::optional<DailyDiagnostics::SendError> failure);
};

struct Sheet {
    Sheet() : sheet(gate.sender()) {
        // Children of a hidden window report isVisible() as false, so the sheet has to be on
        // screen before its spinner, buttons and error line can be checked.
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    }
    // Replaces both fields; leaving out the contact empties it.
    void type(const QString& message, const QString& contact = {}) {
        sheet.messageEditor()->setPlainText(message);
        sheet.contactField()->setText(contact);
    }
    // Must stay above the sheet: members are built in this order and the sheet's constructor takes
    // gate.sender(). Destruction runs backwards, so the gate also outlives the sheet.
    Gate gate;
    ReportProblemSheet sheet;
};

}  // namespace

class TestReportProblemSheet : public QObject {
    Q_OBJECT

private slots:
    void canSend_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("expected");
        QTest::newRow("four characters") << "abcd" << false << false;
        QTest::newRow("five characters") << "abcde" << false << true;
        QTest::newRow("blanks and line breaks only") << "   \n\n\t  \n" << false << false;
        QTest::newRow("five after trimming") << "\n  hello \n\n" << false << true;
        // Only the ends are trimmed. "ab cd" remains, and its inner blank counts as the fifth
        // character.
        QTest::newRow("four around blanks") << "  ab cd \n" << false << true;
        // Each accented letter is two UTF-16 units, so this text has a size() of 8 but only four
        // visible characters. Counting units would wrongly let it through.
        QTest::newRow("combining marks count once")
            << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301") << false << false;
        QTest::newRow("five with combining marks")
            << QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301") << false << true;
        // A flag is two code points of two UTF-16 units each: 16 units here, still four
        // characters.
        QTest::newRow("flags are one character each")
            << QString::fromUtf8("🇩🇪🇫🇷🇮🇹🇪🇸") << false << false;
        // The text alone would pass, so the false comes from the running send.
        QTest::newRow("while sending") << "long enough message" << true << false;
    }
    void canSend() {
        QFETCH(QString, message);
        QFETCH(bool, sending);
        QFETCH(bool, expected);
        QCOMPARE(ReportProblemSheet::canSend(message, sending), expected);
    }

    // Trimmed texts and the chosen id go out; while sending Send is off, the spinner shows and
    // Cancel stays; success shows the thanks.
    void sendsTrimmedTextsAndThanks() {
        Sheet s;
        QCOMPARE(s.sheet.toolPicker()->currentData().toString(), QStringLiteral("claude"));
        QVERIFY(!s.sheet.sendButton()->isEnabled());
        QVERIFY(!s.sheet.spinner()->isVisible());
        // Chosen by its visible label; what goes out below is the item's id, "app".
        s.sheet.toolPicker()->setCurrentIndex(s.sheet.toolPicker()->findText("The app itself"));
        s.type("\n\n  The panel stays empty.\n\n", "  me@example.org ");
        QVERIFY(s.sheet.sendButton()->isEnabled());

        QTest::mouseClick(s.sheet.sendButton(), Qt::LeftButton);
        QCOMPARE(s.gate.sent.size(), 1);
        QCOMPARE(s.gate.sent[0].tool, QStringLiteral("app"));
        QCOMPARE(s.gate.sent[0].message, QStringLiteral("The panel stays empty."));
        QCOMPARE(s.gate.sent[0].contact, QStringLiteral("me@example.org"));
        QVERIFY(!s.sheet.sendButton()->isEnabled());
        QVERIFY(s.sheet.spinner()->isVisible());
        QVERIFY(s.sheet.cancelButton()->isEnabled());

        emit s.gate.answered(std::nullopt);
        // QTRY_VERIFY keeps the event loop running until the condition holds, so the sheet may
        // take up the answer later than the emit.
        QTRY_VERIFY(s.sheet.sent());
        QVERIFY(s.sheet.doneButton()->isVisible());
        QVERIFY(!s.sheet.sendButton()->isVisible());
        QTest::mouseClick(s.sheet.doneButton(), Qt::LeftButton);
        QCOMPARE(s.sheet.result(), int(QDialog::Accepted));
    }

    // A failure shows its text and keeps the form; the next Send clears it while it runs.
    void failureShowsAndResendClears_data() {
        QTest::addColumn<SendError>("error");
        QTest::newRow("no cloud") << SendError::noICloud;
        QTest::newRow("failed") << SendError::failed;
    }
    void failureShowsAndResendClears() {
        QFETCH(SendError, error);
        Sheet s;
        s.type("It crashed at start.");
        s.sheet.send();
        emit s.gate.answered(error);
        QTRY_VERIFY(!s.sheet.sending());
        QVERIFY(!s.sheet.sent());
        QVERIFY(s.sheet.errorLine()->isVisible());
        QCOMPARE(s.sheet.errorLine()->text(), DailyDiagnostics::describe(error));
        // Plain text keeps QLabel from reading markup into the message.
        QCOMPARE(s.sheet.errorLine()->textFormat(), Qt::PlainText);
        QCOMPARE(s.sheet.messageEditor()->toPlainText(), QStringLiteral("It crashed at start."));

        s.sheet.send();
        QVERIFY(s.sheet.sending());
        QVERIFY(!s.sheet.errorLine()->isVisible());
        // The first send has already finished, so the next answer reaches only this second one.
        QCOMPARE(s.gate.sent.size(), 2);
        emit s.gate.answered(std::nullopt);
        QTRY_VERIFY(s.sheet.sent());
    }

    // The failure is said in a red that reads at 4.5:1 on the sheet, in either look.
    void failureLineReads_data() { addLookRows(); }
    void failureLineReads() {
        QFETCH(bool, dark);
        Sheet s;
        s.sheet.setPalette(dark ? Palettes::dark() : Palettes::light());
        s.type("It crashed at start.");
        s.sheet.send();
        emit s.gate.answered(SendError::failed);
        QTRY_VERIFY(!s.sheet.sending());
        const ShownColours shown = shownColours(shownImage(*s.sheet.errorLine()));
        // When it fails, the message names both colours and the ratio to two decimals.
        QVERIFY2(shown.contrast() >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                                         .arg(shown.ink.name(), shown.ground.name())
                                                         .arg(shown.contrast(), 0, 'f', 2)));
    }

    // Return in the editor starts a new line; Return elsewhere sends once Send is enabled;
    // Escape closes without sending.
    void keys() {
        Sheet s;
        s.sheet.messageEditor()->setFocus();
        QTest::keyClicks(s.sheet.messageEditor(), "first");
        QTest::keyClick(s.sheet.messageEditor(), Qt::Key_Return);
        QTest::keyClicks(s.sheet.messageEditor(), "second");
        QCOMPARE(s.sheet.messageEditor()->toPlainText(), QStringLiteral("first\nsecond"));
        QVERIFY(s.gate.sent.isEmpty());

        s.sheet.contactField()->setFocus();
        QTest::keyClick(s.sheet.contactField(), Qt::Key_Return);
        // The two typed lines are well over five characters, so Send is enabled and Return goes
        // through.
        QCOMPARE(s.gate.sent.size(), 1);
        // A failure, not a success, ends this send, so the form is still there for Escape to
        // close.
        emit s.gate.answered(SendError::failed);
        QTRY_VERIFY(!s.sheet.sending());

        QTest::keyClick(&s.sheet, Qt::Key_Escape);
        QCOMPARE(s.gate.sent.size(), 1);
        QVERIFY(!s.sheet.isVisible());
        QCOMPARE(s.sheet.result(), int(QDialog::Rejected));
    }

    // Return with a message too short sends nothing.
    void returnWithShortMessageSendsNothing() {
        Sheet s;
        // One character below the minimum, the nearest case that must be held back.
        s.type("abcd");
        s.sheet.contactField()->setFocus();
        QTest::keyClick(s.sheet.contactField(), Qt::Key_Return);
        QVERIFY(s.gate.sent.isEmpty());
        QVERIFY(s.sheet.isVisible());
    }
};

// Both Q_OBJECT classes are defined in this .cpp, so the moc output is included after them.
QTEST_MAIN(TestReportProblemSheet)
#include "tst_reportproblemsheet.moc"
