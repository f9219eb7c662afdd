#include "platform/linux/X11GlobalShortcut.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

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

    // Presses the modifier keys, taps `key` and lets go, as a person would.
    void type(const QList<int>& modifiers, int key) {
        for (int modifier : modifiers) {
            send(XCB_KEY_PRESS, modifier);
        }
        send(XCB_KEY_PRESS, key);
        send(XCB_KEY_RELEASE, key);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it) {
            send(XCB_KEY_RELEASE, *it);
        }
        xcb_flush(connection_);
    }
    void tap(int key) { type({}, key); }

    void grab(int evdev, quint16 modifiers) {
        xcb_grab_key(connection_, 1, root_, modifiers, static_cast<xcb_keycode_t>(evdev + 8),
                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        sync();
    }

private:
    void send(uint8_t type, int evdev) {
        xcb_test_fake_input(connection_, type, static_cast<uint8_t>(evdev + 8), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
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

const KeyChord kCtrlAltU{KEY_U, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+u"};
const KeyChord kCtrlAltK{KEY_K, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+k"};
const QList<int> kCtrlAlt{KEY_LEFTCTRL, KEY_LEFTALT};

}  // namespace

class TestX11GlobalShortcut : public QObject {
    Q_OBJECT

private slots:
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
