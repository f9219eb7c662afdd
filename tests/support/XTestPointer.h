#pragma once

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

// The pointer as the user's hand moves it, through XTEST on the test's own X server, so the
// server treats each press as any other. Places are in logical pixels; buttons 4 to 7 are the
// wheel's turns. A test using it links xcb-xtest.
namespace XTestPointer {

inline xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline void fake(uint8_t type, uint8_t detail, QPoint device = {}) {
    xcb_connection_t* x = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root : 0,
                        int16_t(device.x()), int16_t(device.y()), 0);
    xcb_flush(x);
}

inline void moveTo(QPoint where) {
    QScreen* screen = QGuiApplication::screenAt(where);
    QVERIFY(screen != nullptr);
    const QPoint corner = screen->geometry().topLeft();
    fake(XCB_MOTION_NOTIFY, 0, corner + (where - corner) * screen->devicePixelRatio());
}

inline void press(uint8_t button) {
    fake(XCB_BUTTON_PRESS, button);
}

inline void release(uint8_t button) {
    fake(XCB_BUTTON_RELEASE, button);
}

// A press and its release at `where`.
inline void click(QPoint where, uint8_t button) {
    moveTo(where);
    press(button);
    release(button);
}

}  // namespace XTestPointer
