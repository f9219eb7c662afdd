/*
 * Checks a global shortcut from its stored form to its registration with the desktop. A shortcut
 * is a key code with a modifier mask; the tests load it from the settings, show it as text and
 * make it from a recorded key press. The later tests keep a live HotKey beside a fake desktop and
 * drive it through AppSignals: saving, recording and layout changes must each leave the right
 * trigger registered. HotKey reads the settings when it is built, so a test stores its starting
 * values first.
 */
#include "FakeGlobalShortcut.h"
#include "FakeKeyLayout.h"
#include "TestEnvironment.h"
#include "platform/AppSignals.h"
#include "platform/KeyLayout.h"
#include "services/HotKey.h"
#include "services/Shortcut.h"

#include <QtTest>

#include <linux/input-event-codes.h>

#include <limits>

namespace {

// Marks a setting the test should not store at all. It lies far outside the tested values; -1
// would not do, because a row stores it as a mask.
constexpr qint64 kAbsent = std::numeric_limits<qint64>::min();

}  // namespace

class TestShortcut : public QObject {
    Q_OBJECT

private slots:
    void loading_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("mods");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("present");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("trigger");  // what is registered; empty: nothing

        // 0x900 is 0x100 (CTRL) plus 0x800 (ALT). Further down, 0x200 gives SHIFT and 0x1000 gives
        // LOGO.
        QTest::newRow("nothing stored")
            << kAbsent << kAbsent << false << true << 32u << 0x900u << "CTRL+ALT+u";
        QTest::newRow("off keeps the old values stored")
            << 5LL << 0x100LL << true << false << 0u << 0u << "";
        QTest::newRow("saved Control-F5")
            << 96LL << 0x1000LL << false << true << 96u << 0x1000u << "LOGO+F5";
        QTest::newRow("Shift-Command-K")
            << 40LL << 0x300LL << false << true << 40u << 0x300u << "CTRL+SHIFT+k";
        // A missing mask beside a stored code reads as 0; the default mask is used only together
        // with the default code.
        QTest::newRow("code without mods registers nothing")
            << 96LL << kAbsent << false << true << 96u << 0u << "";
        QTest::newRow("shift alone registers nothing")
            << 96LL << 0x200LL << false << true << 96u << 0x200u << "";
        // 4294967296 is one more than 32 bits can hold. The code then counts as absent and the
        // whole default applies: the stored mask 0x100 is ignored and 0x900 comes back.
        QTest::newRow("code past 32 bits reads as absent")
            << 4294967296LL << 0x100LL << false << true << 32u << 0x900u << "CTRL+ALT+u";
        QTest::newRow("negative mask reads as absent")
            << 5LL << -1LL << false << true << 5u << 0u << "";
        // 4294967295 still fits 32 bits and is kept whole. The four known bits become modifier
        // names, and the other bits add nothing to the trigger.
        QTest::newRow("largest mask") << 49LL << 4294967295LL << false << true << 49u << 4294967295u
                                      << "CTRL+ALT+SHIFT+LOGO+space";
        // The shortcut still loads with its code and mask; it is only the registration that stays
        // empty.
        QTest::newRow("key outside the table registers nothing")
            << 200LL << 0x100LL << false << true << 200u << 0x100u << "";
    }
    void loading() {
        QFETCH(qint64, code);
        QFETCH(qint64, mods);
        QFETCH(bool, disabled);
        QFETCH(bool, present);
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, trigger);
        TestEnvironment world;
        if (code != kAbsent) {
            world.defaults->setInteger("hotKeyCode", code);
        }
        if (mods != kAbsent) {
            world.defaults->setInteger("hotKeyMods", mods);
        }
        world.defaults->setBoolean("hotKeyDisabled", disabled);

        const auto shortcut = Shortcut::current(*world.defaults);
        QCOMPARE(shortcut.has_value(), present);
        if (shortcut) {
            QCOMPARE(shortcut->keyCode, keyCode);
            QCOMPARE(shortcut->modifiers, modifiers);
        }
        FakeGlobalShortcut desktop;
        HotKey hotKey([] {}, world.defaults.get(), &desktop);
        // The constructor binds exactly once even when there is nothing to register, so rows with
        // an empty trigger also count one call.
        QCOMPARE(desktop.binds.size(), 1);
        QCOMPARE(desktop.current ? desktop.current->trigger : QString(), trigger);
    }

    void display_data() {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("text");

        // The text names modifiers as Qt does, so the 0x1000 bit reads Meta here but LOGO in a
        // trigger.
        QTest::newRow("default") << 32u << 0x900u << false << "Ctrl+Alt+U";
        QTest::newRow("Shift-Command-K") << 40u << 0x300u << false << "Ctrl+Shift+K";
        QTest::newRow("Control-F5") << 96u << 0x1000u << false << "Meta+F5";
        QTest::newRow("Control-Option-Space") << 49u << 0x1800u << false << "Meta+Alt+Space";
        QTest::newRow("Return") << 36u << 0x100u << false << "Ctrl+Return";
        QTest::newRow("Escape") << 53u << 0x100u << false << "Ctrl+Esc";
        // Code 16 is the Y key of a US keyboard, and the German layout prints Z on it.
        QTest::newRow("layout names the key") << 16u << 0x100u << true << "Ctrl+Z";
        QTest::newRow("layout's own letter") << 41u << 0x100u << true << "Ctrl+Ö";
        // The fake layout has no name for code 32, so the built-in US name is used instead of a
        // question mark.
        QTest::newRow("layout silent: US name") << 32u << 0x100u << true << "Ctrl+U";
        QTest::newRow("named key ignores the layout") << 49u << 0x100u << true << "Ctrl+Space";
        QTest::newRow("unknown key") << 200u << 0x100u << false << "Ctrl+?";
    }
    void display() {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(bool, german);
        QFETCH(QString, text);
        FakeKeyLayout layout;
        QCOMPARE(Shortcut({keyCode, modifiers}).display(german ? &layout : nullptr), text);
    }

    // A recorded key: Ctrl, Alt or Meta must be held; the physical key wins over the layout's.
    void fromKey_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("evdev");  // -1: unknown
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("mask");

        QTest::newRow("Ctrl+Alt+U") << int(Qt::Key_U) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << -1 << true << 32u << 0x900u;
        QTest::newRow("Meta+F5") << int(Qt::Key_F5) << int(Qt::MetaModifier) << -1 << true << 96u
                                 << 0x1000u;
        QTest::newRow("Shift+F5 rejected")
            << int(Qt::Key_F5) << int(Qt::ShiftModifier) << -1 << false << 0u << 0u;
        QTest::newRow("bare key rejected") << int(Qt::Key_U) << 0 << -1 << false << 0u << 0u;
        // The layout reports Z, but the key pressed is the one a US keyboard calls Y, so code 16
        // is stored. The mask is 0x100 for Ctrl plus 0x200 for Shift.
        QTest::newRow("physical key over the layout's")
            << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << KEY_Y << true
            << 16u << 0x300u;
        // Ctrl is held, so it is the missing table entry that rejects this key. Loading is more
        // lenient and keeps an unknown code.
        QTest::newRow("key outside the table")
            << int(Qt::Key_F24) << int(Qt::ControlModifier) << -1 << false << 0u << 0u;
    }
    void fromKey() {
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(int, evdev);
        QFETCH(bool, accepted);
        QFETCH(quint32, keyCode);
        QFETCH(quint32, mask);
        const auto mods = Qt::KeyboardModifiers::fromInt(modifiers);
        const auto shortcut =
            Shortcut::fromKey(qtKey, mods, evdev >= 0 ? std::optional(evdev) : std::nullopt);
        QCOMPARE(shortcut.has_value(), accepted);
        if (shortcut) {
            QCOMPARE(shortcut->keyCode, keyCode);
            QCOMPARE(shortcut->modifiers, mask);
            // The way back must give the same modifiers that were pressed, so no modifier is lost
            // or swapped in the mask.
            QCOMPARE(shortcut->qtModifiers(), mods);
            // The key comes back by its US name. The one row with a physical key therefore gives Y
            // although Z was reported; the others return the key they were given.
            QCOMPARE(shortcut->qtKey(), std::optional(evdev >= 0 ? int(Qt::Key_Y) : qtKey));
        }
    }

    // Saving reaches the live hot key; turning off keeps the last shortcut stored; a press of
    // the registered shortcut runs the action.
    void savingReregisters() {
        TestEnvironment world;
        AppSignals appSignals;
        FakeGlobalShortcut desktop;
        int presses = 0;
        HotKey hotKey([&presses] { ++presses; }, world.defaults.get(), &desktop, &appSignals);
        // Nothing was saved yet, so this press runs the default shortcut that the constructor
        // registered.
        desktop.press();
        QCOMPARE(presses, 1);

        Shortcut::save(*world.defaults, appSignals, Shortcut{96, Shortcut::control});
        // The new trigger is checked without waiting, so saving has to reach the hot key before it
        // returns.
        QCOMPARE(desktop.current->trigger, QStringLiteral("LOGO+F5"));
        Shortcut::save(*world.defaults, appSignals, std::nullopt);
        QVERIFY(!desktop.current);
        QCOMPARE(world.defaults->integer("hotKeyCode"), 96);
        // With nothing registered a press has no effect, so the count stays at 1.
        desktop.press();
        QCOMPARE(presses, 1);
        Shortcut::save(*world.defaults, appSignals, Shortcut{});
        QCOMPARE(desktop.current->trigger, QStringLiteral("CTRL+ALT+u"));
        // Four binds: the default at construction, LOGO+F5, the empty one for turning off, and the
        // default again.
        QCOMPARE(desktop.binds.size(), 4);
    }

    // While a recorder takes keys the desktop holds no shortcut of ours, even when one is saved
    // meanwhile; when it stops, the saved one is registered again.
    void recordingPausesTheHotKey() {
        TestEnvironment world;
        AppSignals appSignals;
        FakeGlobalShortcut desktop;
        HotKey hotKey([] {}, world.defaults.get(), &desktop, &appSignals);
        QCOMPARE(desktop.current->trigger, QStringLiteral("CTRL+ALT+u"));
        emit appSignals.shortcutRecording(true);
        QVERIFY(!desktop.current);
        // The save is stored but must not bind, or the desktop would take keys away from the
        // recorder.
        Shortcut::save(*world.defaults, appSignals,
                       Shortcut{40, Shortcut::control | Shortcut::shift});
        QVERIFY(!desktop.current);
        emit appSignals.shortcutRecording(false);
        // The order of names in a trigger is fixed, with SHIFT before LOGO, whatever order the
        // flags were combined in.
        QCOMPARE(desktop.current->trigger, QStringLiteral("SHIFT+LOGO+k"));
    }

    // A switch of the keyboard's layout names the key anew for the desktop; a switch that
    // leaves the name as it was, or one while a recorder takes keys, binds nothing.
    void layoutSwitchRenamesTheKey() {
        TestEnvironment world;
        AppSignals appSignals;
        FakeGlobalShortcut desktop;
        FakeKeyLayout layout;
        // The fake starts out German, so it is set to US first; otherwise the first trigger would
        // already name z.
        layout.german = false;
        Shortcut::save(*world.defaults, appSignals,
                       Shortcut{16, Shortcut::command | Shortcut::option});  // US Y
        HotKey hotKey([] {}, world.defaults.get(), &desktop, &appSignals, &layout);
        QCOMPARE(desktop.current->trigger, QStringLiteral("CTRL+ALT+y"));
        layout.german = true;
        emit appSignals.keyLayoutChanged();
        QCOMPARE(desktop.current->trigger, QStringLiteral("CTRL+ALT+z"));
        QCOMPARE(desktop.binds.size(), 2);
        // The signal comes again with the layout unchanged. The name is still z, so the count
        // stays at 2.
        emit appSignals.keyLayoutChanged();
        QCOMPARE(desktop.binds.size(), 2);

        emit appSignals.shortcutRecording(true);
        layout.german = false;
        emit appSignals.keyLayoutChanged();
        QVERIFY(!desktop.current);
        emit appSignals.shortcutRecording(false);
        // The layout went back to US during the recording, when nothing was bound. The name must
        // be worked out anew on resuming; reusing the last trigger would register z.
        QCOMPARE(desktop.current->trigger, QStringLiteral("CTRL+ALT+y"));
    }
};

QTEST_MAIN(TestShortcut)
#include "tst_shortcut.moc"
