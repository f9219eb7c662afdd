/*
 * Drives the login failure alert through both of its buttons and checks what each one sets off.
 * The test body runs once per data row: it shows the alert with a recording opener, inspects the
 * live message box, clicks the row's button, then compares the recorded calls with the row's flag.
 */
#include "ui/signin/LoginFailureBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Matches the exact label; gives null when no button has it or the match isn't a QPushButton.
QPushButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) {
            return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

}  // namespace

// The "Couldn't log in" alert, offscreen.
class TestLoginFailureBox : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("inApp");
        QTest::newRow("OK") << "OK" << false;
        QTest::newRow("Use In-App Window") << "Use In-App Window" << true;
    }
    void answers() {
        QFETCH(QString, button);
        QFETCH(bool, inApp);
        // Declared before the alert, which captures them by reference, so they outlive it.
        QStringList opened;
        int completions = 0;
        LoginFailureBox alert([&](const QString& toolId, std::function<void()> completion) {
            opened.append(toolId);
            completion();
            return true;
        });
        // Words from a server or a web page: shown as they are, never as markup or a link.
        const QString failure =
            QStringLiteral("<a href=\"https://example.invalid\">Sign in again</a> & <b>now</b>");
        alert.showLoginFailureAlert(failure, QStringLiteral("codex"), [&] { ++completions; });

        // Returns at once; the box waits for its answer.
        QMessageBox* box = alert.box();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(box->isModal());
        QCOMPARE(box->text(), QStringLiteral("Couldn't log in"));
        // Looks up Qt's own object name for the informative text label, since QMessageBox has no
        // accessor for that widget.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), failure);
        QVERIFY(!label->openExternalLinks());
        QCOMPARE(box->buttons().size(), 2);
        QVERIFY(buttonNamed(box, "OK"));
        QVERIFY(buttonNamed(box, "Use In-App Window"));
        QCOMPARE(box->defaultButton(), buttonNamed(box, "OK"));
        // Both rows save to the same file name, so the later row overwrites the earlier picture.
        if (const QByteArray shots = qgetenv("MW_SHOT_DIR"); !shots.isEmpty()) {
            box->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/login-failure.png"));
        }

        buttonNamed(box, button)->click();
        // Spins the event loop until the alert drops its box, so closing may finish after the
        // click returns.
        QTRY_VERIFY(alert.box() == nullptr);
        QCOMPARE(opened, inApp ? QStringList{"codex"} : QStringList{});
        QCOMPARE(completions, inApp ? 1 : 0);
    }
};

QTEST_MAIN(TestLoginFailureBox)
#include "tst_loginfailurebox.moc"
