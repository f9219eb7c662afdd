#include "platform/linux/X11GlobalShortcut.h"

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
// The XKB protocol header names a field `explicit`, which C++ keeps for itself.
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit

#include <linux/input-event-codes.h>

#include <memory>
#include <optional>

namespace {

// Another program on the same X server: it types through XTEST and can hold grabs.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~OtherClient() { xcb_disconnect(connection_); }

    // Presses the modifier keys, taps `key` and lets go, as a person would: a millisecond after
    // anything typed before at the earliest, as a person's new press always is. Typed at once it
    // could share the time stamp of the last release, which is how the server marks a held key's
    // repeat.
    void type(const QList<int>& modifiers, int key) {
        for (int modifier : modifiers) {
            send(XCB_KEY_PRESS, modifier, modifier == modifiers.constFirst() ? 1 : 0);
        }
        send(XCB_KEY_PRESS, key, modifiers.isEmpty() ? 1 : 0);
        send(XCB_KEY_RELEASE, key);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it) {
            send(XCB_KEY_RELEASE, *it);
        }
        xcb_flush(connection_);
    }
    void tap(int key) { type({}, key); }

    // Presses the keys in order and keeps them down: the server repeats the last one. `later`
    // makes the first press come a millisecond after anything typed before, so its time stamp
    // can't be taken for that of an earlier release.
    void press(const QList<int>& keys, bool later = false) {
        for (int key : keys) {
            send(XCB_KEY_PRESS, key, later && key == keys.constFirst() ? 1 : 0);
        }
        xcb_flush(connection_);
    }
    // Lets go of the keys in the reverse order.
    void release(const QList<int>& keys) {
        for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
            send(XCB_KEY_RELEASE, *it);
        }
        xcb_flush(connection_);
    }

    void grab(int evdev, quint16 modifiers) {
        xcb_grab_key(connection_, 1, root_, modifiers, static_cast<xcb_keycode_t>(evdev + 8),
                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        sync();
    }

private:
    // XTEST takes a time as a delay in milliseconds before the server handles the event.
    void send(uint8_t type, int evdev, uint32_t delay = XCB_CURRENT_TIME) {
        xcb_test_fake_input(connection_, type, static_cast<uint8_t>(evdev + 8), delay, XCB_NONE, 0,
                            0, 0);
    }
    // A round trip: the server has handled everything sent before.
    void sync() {
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
};

// The X server hands one connection its events in the order their causes came in, and the
// shortcuts share the application's connection: once a marker chord, grabbed by a second
// shortcut and typed last, has fired, every key typed before it has been seen.
class Marker {
public:
    Marker() : shortcut_(X11GlobalShortcut::create()) {
        if (shortcut_) {
            spy_.emplace(shortcut_.get(), &GlobalShortcut::activated);
            shortcut_->bind(KeyChord{KEY_M, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+m"});
        }
    }
    bool passed(OtherClient& other) {
        if (!shortcut_ || !shortcut_->grabbed()) {
            return false;
        }
        const qsizetype before = spy_->size();
        other.type({KEY_LEFTCTRL, KEY_LEFTALT}, KEY_M);
        return QTest::qWaitFor([&] { return spy_->size() > before; }, 10000);
    }

private:
    std::unique_ptr<X11GlobalShortcut> shortcut_;
    std::optional<QSignalSpy> spy_;
};

// Counts the presses of one key the server hands the application, repeats included. Made after
// the shortcuts, it sees each event before they do.
class KeyPresses final : public QAbstractNativeEventFilter {
public:
    explicit KeyPresses(int evdev) : keycode_(static_cast<quint8>(evdev + 8)) {
        qGuiApp->installNativeEventFilter(this);
    }
    ~KeyPresses() override { qGuiApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_KEY_PRESS &&
            static_cast<const xcb_key_press_event_t*>(message)->detail == keycode_) {
            ++count;
        }
        return false;
    }
    int count = 0;

private:
    quint8 keycode_;
};

// XKB's detectable auto-repeat for the application's own connection: with it the server sends
// a held key's repeats as presses alone, without a release before each.
bool detectAutoRepeat(bool on) {
    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0),
        nullptr);
    const bool done = reply && ((reply->value & flag) != 0) == on;
    std::free(reply);
    return done;
}

const KeyChord kCtrlAltU{KEY_U, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+u"};
const KeyChord kCtrlAltK{KEY_K, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+k"};
const QList<int> kCtrlAlt{KEY_LEFTCTRL, KEY_LEFTALT};
const QList<int> kCtrlAltUKeys{KEY_LEFTCTRL, KEY_LEFTALT, KEY_U};

}  // namespace

class TestX11GlobalShortcut : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(detectAutoRepeat(false)); }

    void firesOncePerPress_data() {
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<bool>("capsLock");
        QTest::newRow("plain") << false << false;
        QTest::newRow("Num Lock on") << true << false;
        QTest::newRow("Caps Lock on") << false << true;
    }
    void firesOncePerPress() {
        QFETCH(bool, numLock);
        QFETCH(bool, capsLock);
        auto shortcut = X11GlobalShortcut::create();
        QVERIFY(shortcut);
        QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);
        shortcut->bind(kCtrlAltU);
        QVERIFY(shortcut->grabbed());

        Marker marker;
        OtherClient other;
        if (numLock) {
            other.tap(KEY_NUMLOCK);
        }
        if (capsLock) {
            other.tap(KEY_CAPSLOCK);
        }
        other.type(kCtrlAlt, KEY_U);
        QTRY_COMPARE(activated.size(), 1);
        other.type({KEY_LEFTCTRL}, KEY_U);  // another chord on the same key
        other.type(kCtrlAlt, KEY_K);
        QVERIFY(marker.passed(other));
        QCOMPARE(activated.size(), 1);
        if (numLock) {
            other.tap(KEY_NUMLOCK);
        }
        if (capsLock) {
            other.tap(KEY_CAPSLOCK);
        }
    }

    // Held until the X server has repeated the key several times, the shortcut fires once; a
    // press after the release fires again. Bound again to the same chord while held (a new
    // keymap names the key anew), the hold stays one press.
    void heldKeyFiresOnce_data() {
        QTest::addColumn<bool>("detectable");
        QTest::addColumn<bool>("boundAgainWhileHeld");
        QTest::newRow("repeats after a release of the same time") << false << false;
        QTest::newRow("repeats as presses alone") << true << false;
        QTest::newRow("bound again while held, repeats as presses alone") << true << true;
    }
    void heldKeyFiresOnce() {
        QFETCH(bool, detectable);
        QFETCH(bool, boundAgainWhileHeld);
        QVERIFY(detectAutoRepeat(detectable));
        auto shortcut = X11GlobalShortcut::create();
        QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);
        shortcut->bind(kCtrlAltU);
        Marker marker;
        OtherClient other;
        KeyPresses presses(KEY_U);

        other.press(kCtrlAltUKeys);
        QTRY_VERIFY_WITH_TIMEOUT(presses.count >= 4, 20000);
        if (boundAgainWhileHeld) {
            shortcut->bind(kCtrlAltU);
            const int before = presses.count;
            QTRY_VERIFY_WITH_TIMEOUT(presses.count >= before + 3, 20000);
        }
        other.release(kCtrlAltUKeys);
        QVERIFY(marker.passed(other));
        QCOMPARE(activated.size(), 1);

        other.press(kCtrlAltUKeys, true);
        other.release(kCtrlAltUKeys);
        QVERIFY(marker.passed(other));
        QCOMPARE(activated.size(), 2);
    }

    // Bound while its keys are down, as a shortcut recorded in our own window is bound on its
    // press: the server's repeats of that press count as nothing, and the next press fires.
    void boundWhileHeld() {
        QWindow window;
        window.resize(100, 100);
        window.show();
        window.requestActivate();
        QTRY_VERIFY(window.isActive());
        auto shortcut = X11GlobalShortcut::create();
        QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);
        Marker marker;
        OtherClient other;
        KeyPresses presses(KEY_U);
        other.press(kCtrlAltUKeys);
        QTRY_COMPARE(presses.count, 1);
        shortcut->bind(kCtrlAltU);
        QTRY_VERIFY_WITH_TIMEOUT(presses.count >= 4, 20000);
        other.release(kCtrlAltUKeys);
        QVERIFY(marker.passed(other));
        QCOMPARE(activated.size(), 0);

        other.press(kCtrlAltUKeys, true);
        other.release(kCtrlAltUKeys);
        QTRY_COMPARE(activated.size(), 1);
    }

    // A release that comes while the chord isn't grabbed (let go while a new shortcut is
    // recorded, or another chord bound meanwhile) never reaches the shortcut: the next press
    // after binding it again must still fire.
    void releaseMissedWhileNotGrabbed_data() {
        QTest::addColumn<bool>("anotherChord");
        QTest::newRow("let go") << false;
        QTest::newRow("another chord") << true;
    }
    void releaseMissedWhileNotGrabbed() {
        QFETCH(bool, anotherChord);
        const std::optional<KeyChord> meanwhile =
            anotherChord ? std::optional<KeyChord>(kCtrlAltK) : std::nullopt;
        auto shortcut = X11GlobalShortcut::create();
        QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);
        shortcut->bind(kCtrlAltU);
        Marker marker;
        OtherClient other;
        other.press(kCtrlAltUKeys);
        QTRY_COMPARE(activated.size(), 1);
        shortcut->bind(meanwhile);
        other.release(kCtrlAltUKeys);
        QVERIFY(marker.passed(other));

        shortcut->bind(kCtrlAltU);
        other.press(kCtrlAltUKeys, true);
        other.release(kCtrlAltUKeys);
        QTRY_COMPARE(activated.size(), 2);
    }

    // Two quick changes leave one grab, the last; turning off stops the shortcut.
    void changesAndOff() {
        auto shortcut = X11GlobalShortcut::create();
        QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);
        shortcut->bind(kCtrlAltU);
        shortcut->bind(kCtrlAltK);
        Marker marker;
        OtherClient other;
        other.type(kCtrlAlt, KEY_U);
        other.type(kCtrlAlt, KEY_K);
        QVERIFY(marker.passed(other));
        QCOMPARE(activated.size(), 1);

        shortcut->bind(std::nullopt);
        QVERIFY(!shortcut->grabbed());
        other.type(kCtrlAlt, KEY_K);
        QVERIFY(marker.passed(other));
        QCOMPARE(activated.size(), 1);
    }

    // A chord another program holds is refused: nothing is grabbed, nothing fires, refusal()
    // says so and a warning goes to the log a user sees, once for the chord.
    void refusedGrab() {
        OtherClient holder;
        holder.grab(KEY_J, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        auto shortcut = X11GlobalShortcut::create();
        QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);
        QSignalSpy refusals(shortcut.get(), &GlobalShortcut::refusalChanged);
        const KeyChord held{KEY_J, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+j"};
        QTest::ignoreMessage(QtWarningMsg,
                             "The shortcut CTRL+ALT+j can't be used: another program already "
                             "uses it.");
        shortcut->bind(held);
        QVERIFY(!shortcut->grabbed());
        QCOMPARE(shortcut->refusal(), GlobalShortcut::Refusal::taken);
        shortcut->bind(std::nullopt);
        QCOMPARE(shortcut->refusal(), GlobalShortcut::Refusal::none);
        shortcut->bind(held);  // logged already
        QCOMPARE(shortcut->refusal(), GlobalShortcut::Refusal::taken);
        QCOMPARE(refusals.size(), 3);
        // Our own chord still works after a refusal.
        shortcut->bind(kCtrlAltU);
        QCOMPARE(shortcut->refusal(), GlobalShortcut::Refusal::none);
        OtherClient other;
        other.type(kCtrlAlt, KEY_U);
        QTRY_COMPARE(activated.size(), 1);
    }
};

QTEST_MAIN(TestX11GlobalShortcut)
#include "tst_x11globalshortcut.moc"
