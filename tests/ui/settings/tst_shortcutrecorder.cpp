#include "FakeGlobalShortcut.h"
#include "TestEnvironment.h"
#include "platform/AppSignals.h"
#include "services/HotKey.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <linux/input-event-codes.h>

namespace {

using Outcome = ShortcutRecorder::KeyOutcome;

// A settings page with a text field beside the recorder, and the live hot key.
struct Page {
    Page() : hotKey([] {}, world.defaults.get(), &desktop, &appSignals) {
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        recorder = new ShortcutRecorder(*world.defaults, appSignals, nullptr, &window);
        column->addWidget(field);
        column->addWidget(recorder);
        window.show();
        window.activateWindow();
        field->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QString text() const { return recorder->recordButton()->text(); }
    bool turnOffShown() const { return recorder->turnOffButton()->isVisibleTo(recorder); }
    bool resetShown() const { return recorder->resetButton()->isVisibleTo(recorder); }
    // A key press as the desktop delivers it: to the window, whichever widget then gets it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    TestEnvironment world;
    AppSignals appSignals;
    FakeGlobalShortcut desktop;
    HotKey hotKey;
    QWidget window;
    QLineEdit* field = nullptr;
    ShortcutRecorder* recorder = nullptr;
};

}  // namespace

class TestShortcutRecorder : public QObject {
    Q_OBJECT

private slots:
    void decide_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("mask");
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0u
                                << Outcome::cancel << 0u << 0u;
        QTest::newRow("escape with ctrl")
            << int(Qt::Key_Escape) << ctrl << 0u << Outcome::cancel << 0u << 0u;
        QTest::newRow("escape by scan code")
            << 0 << ctrl << quint32(KEY_ESC + 8) << Outcome::cancel << 0u << 0u;
        QTest::newRow("plain letter")
            << int(Qt::Key_K) << Qt::KeyboardModifiers() << 0u << Outcome::ignore << 0u << 0u;
        QTest::newRow("shift and letter")
            << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0u << Outcome::ignore
            << 0u << 0u;
        QTest::newRow("modifier alone")
            << int(Qt::Key_Control) << ctrl << 0u << Outcome::ignore << 0u << 0u;
        QTest::newRow("key outside the table")
            << int(Qt::Key_F20) << ctrl << 0u << Outcome::ignore << 0u << 0u;
        QTest::newRow("ctrl shift K")
            << int(Qt::Key_K) << (Qt::ControlModifier | Qt::ShiftModifier) << 0u << Outcome::record
            << 40u << quint32(Shortcut::command | Shortcut::shift);
        QTest::newRow("alt meta F5")
            << int(Qt::Key_F5) << (Qt::AltModifier | Qt::MetaModifier) << 0u << Outcome::record
            << 96u << quint32(Shortcut::option | Shortcut::control);
        // A German layout types Z on the key a US keyboard labels Y: the physical key counts.
        QTest::newRow("physical key wins") << int(Qt::Key_Z) << ctrl << quint32(KEY_Y + 8)
                                           << Outcome::record << 16u << quint32(Shortcut::command);
        // Shift turns 2 into @ on a US layout; the scan code still names the 2 key.
        QTest::newRow("shifted digit")
            << int(Qt::Key_At) << (Qt::ControlModifier | Qt::ShiftModifier) << quint32(KEY_2 + 8)
            << Outcome::record << 19u << quint32(Shortcut::command | Shortcut::shift);
    }
    void decide() {
        QFETCH(int, qtKey);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(Outcome, outcome);
        QFETCH(quint32, keyCode);
        QFETCH(quint32, mask);
        const auto decision = ShortcutRecorder::decide(qtKey, modifiers, scanCode);
        QCOMPARE(decision.outcome, outcome);
        QCOMPARE(decision.shortcut.has_value(), outcome == Outcome::record);
        if (decision.shortcut) {
            QCOMPARE(decision.shortcut->keyCode, keyCode);
            QCOMPARE(decision.shortcut->modifiers, mask);
        }
    }

    // Nothing saved shows the default with the turn-off button; Escape, a plain letter and
    // Shift with a letter change nothing and reach no other widget; the hot key steps aside
    // only while recording.
    void recordingRefusesAndCancels() {
        Page page;
        QCOMPARE(page.text(), QStringLiteral("Ctrl+Alt+U"));
        QVERIFY(page.turnOffShown());
        QVERIFY(!page.resetShown());
        QVERIFY(page.desktop.current);

        QTest::mouseClick(page.recorder->recordButton(), Qt::LeftButton);
        QVERIFY(page.recorder->recording());
        QCOMPARE(page.text(), QStringLiteral("Press keys…"));
        QVERIFY(!page.turnOffShown());
        QVERIFY(!page.resetShown());
        QVERIFY(!page.desktop.current);

        QSignalSpy changed(&page.appSignals, &AppSignals::shortcutChanged);
        page.press(Qt::Key_K);
        page.press(Qt::Key_K, Qt::ShiftModifier);
        QVERIFY(page.recorder->recording());
        QCOMPARE(page.text(), QStringLiteral("Press keys…"));
        QCOMPARE(page.field->text(), QString());

        page.press(Qt::Key_Escape);
        QVERIFY(!page.recorder->recording());
        QCOMPARE(page.text(), QStringLiteral("Ctrl+Alt+U"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!page.world.defaults->contains("hotKeyCode"));
        QCOMPARE(page.desktop.current->trigger, QStringLiteral("CTRL+ALT+u"));
    }

    // Control-Shift-K is saved, shown and announced once; the current shortcut itself can be
    // recorded again because the hot key let go of it.
    void recordsAValidCombination() {
        Page page;
        QSignalSpy changed(&page.appSignals, &AppSignals::shortcutChanged);
        page.recorder->startRecording();
        page.press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!page.recorder->recording());
        QCOMPARE(page.text(), QStringLiteral("Ctrl+Shift+K"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.world.defaults->integer("hotKeyCode"), 40);
        QCOMPARE(page.world.defaults->integer("hotKeyMods"), Shortcut::command | Shortcut::shift);
        QCOMPARE(page.desktop.current->trigger, QStringLiteral("CTRL+SHIFT+k"));
        QVERIFY(page.resetShown());
        QCOMPARE(page.field->text(), QString());
    }

    // Turning off shows "Not set" and offers Reset only; Reset stores the default again,
    // clears the turned-off flag and hides itself.
    void turnOffThenReset() {
        Page page;
        QTest::mouseClick(page.recorder->turnOffButton(), Qt::LeftButton);
        QCOMPARE(page.text(), QStringLiteral("Not set"));
        QVERIFY(!page.turnOffShown());
        QVERIFY(page.resetShown());
        QCOMPARE(page.world.defaults->boolean("hotKeyDisabled"), true);
        QVERIFY(!page.desktop.current);

        QTest::mouseClick(page.recorder->resetButton(), Qt::LeftButton);
        QCOMPARE(page.world.defaults->integer("hotKeyCode"), 32);
        QCOMPARE(page.world.defaults->integer("hotKeyMods"), 0x900);
        QCOMPARE(page.world.defaults->boolean("hotKeyDisabled"), false);
        QCOMPARE(page.text(), QStringLiteral("Ctrl+Alt+U"));
        QVERIFY(!page.resetShown());
        QVERIFY(page.turnOffShown());
    }

    // Recording takes nothing from the desktop: while it runs no widget holds the keyboard, a
    // key typed into another window stays there (and never becomes the shortcut), and
    // recording ends once the page's window, or the button within it, loses the focus.
    void recordsOnlyKeysTypedAtIt_data() {
        QTest::addColumn<bool>("otherWindow");
        QTest::newRow("another window takes the focus") << true;
        QTest::newRow("another widget of the page takes the focus") << false;
    }
    void recordsOnlyKeysTypedAtIt() {
        QFETCH(bool, otherWindow);
        Page page;
        QSignalSpy changed(&page.appSignals, &AppSignals::shortcutChanged);
        QTest::mouseClick(page.recorder->recordButton(), Qt::LeftButton);
        QVERIFY(page.recorder->recording());
        QVERIFY(!QWidget::keyboardGrabber());

        QWidget other;
        auto* otherField = new QLineEdit(&other);
        QLineEdit* typedInto = page.field;
        QWindow* typedAt = page.window.windowHandle();
        if (otherWindow) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            otherField->setFocus();
            typedInto = otherField;
            typedAt = other.windowHandle();
        } else {
            QTest::mouseClick(page.field, Qt::LeftButton);
        }
        QVERIFY(!page.recorder->recording());
        QCOMPARE(page.text(), QStringLiteral("Ctrl+Alt+U"));
        QCOMPARE(page.desktop.current->trigger, QStringLiteral("CTRL+ALT+u"));

        // Both keys reach the field they were typed into (a line edit takes Ctrl+Alt+W as "w").
        QTest::keyClick(typedAt, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(typedAt, Qt::Key_K);
        QCOMPARE(typedInto->text(), QStringLiteral("wk"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!page.world.defaults->contains("hotKeyCode"));
        QCOMPARE(page.text(), QStringLiteral("Ctrl+Alt+U"));
    }

    // A key event that reaches the button while its window is not the active one was not typed
    // at it: it is dropped and recording goes on.
    void ignoresKeysWhileItsWindowIsInactive() {
        Page page;
        page.recorder->startRecording();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        page.recorder->startRecording();  // recording again without the window's focus
        QVERIFY(page.recorder->recording());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        QApplication::sendEvent(page.recorder->recordButton(), &press);
        QVERIFY(page.recorder->recording());
        QVERIFY(!page.world.defaults->contains("hotKeyCode"));
    }

    // Leaving the page (the row hidden) or closing it (the row destroyed) while recording ends
    // the recording: keys reach the windows again and the hot key is back.
    void leavingThePageEndsRecording_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("row hidden") << false;
        QTest::newRow("row destroyed") << true;
    }
    void leavingThePageEndsRecording() {
        QFETCH(bool, destroy);
        Page page;
        page.recorder->startRecording();
        QVERIFY(!page.desktop.current);
        if (destroy) {
            delete page.recorder;
        } else {
            page.recorder->hide();
            QVERIFY(!page.recorder->recording());
        }
        QVERIFY(!QWidget::keyboardGrabber());
        QCOMPARE(page.desktop.current->trigger, QStringLiteral("CTRL+ALT+u"));
        page.field->setFocus();
        page.press(Qt::Key_K);
        QCOMPARE(page.field->text(), QStringLiteral("k"));
    }
};

QTEST_MAIN(TestShortcutRecorder)
#include "tst_shortcutrecorder.moc"
