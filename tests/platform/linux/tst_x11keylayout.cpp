#include "KeyLayoutRows.h"
#include "platform/linux/X11KeyLayout.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The XKB protocol header names a field `explicit`, which C++ keeps for itself.
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

#include <linux/input-event-codes.h>

namespace {

// Sets the X server's layout, as a desktop does when the user switches it.
bool setLayout(const QString& layout) {
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}) == 0;
}

// Brings the keymap's layout `group` into use, as the desktop's layout switcher does.
bool lockGroup(int group) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    const xcb_void_cookie_t cookie = xcb_xkb_latch_lock_state_checked(
        connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, XCB_XKB_GROUP_1 + group, 0, 0, 0);
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

}  // namespace

class TestX11KeyLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty()) {
            QSKIP("setxkbmap (x11-xkb-utils, which Xvfb brings) is missing");
        }
    }
    void cleanupTestCase() {
        setLayout(QStringLiteral("us"));
        lockGroup(0);
    }

    // Each key by the layout in use at the moment of asking: the character it types (keys that
    // type none have no label) and its keysym's name, which the desktop portal takes.
    void namesKeysByTheLayoutInUse_data() { addKeyLayoutRows(); }
    void namesKeysByTheLayoutInUse() {
        QFETCH(QString, layout);
        QFETCH(int, group);
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(QString, keysym);
        const auto names = X11KeyLayout::create();
        QVERIFY(names);
        QVERIFY(setLayout(layout));
        QVERIFY(lockGroup(group));
        QCOMPARE(names->keyLabel(key), label);
        QCOMPARE(names->keysymName(key), keysym);
    }
};

QTEST_MAIN(TestX11KeyLayout)
#include "tst_x11keylayout.moc"
