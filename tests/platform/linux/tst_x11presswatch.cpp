#include "XTestPointer.h"
#include "platform/linux/X11PressWatch.h"

#include <QAbstractNativeEventFilter>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xinput.h>

namespace {

// Starts the watch anew as it reads a press, before the watch tells of it: a popup that opens
// (the tray's activation handled) between the two. Made before the watch, it runs after the
// watch's own filter on each event.
class RestartOnPress final : public QAbstractNativeEventFilter {
public:
    RestartOnPress() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~RestartOnPress() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    X11PressWatch* watch = nullptr;
    bool restarted = false;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
        const xcb_query_extension_reply_t* input =
            xcb_get_extension_data(XTestPointer::connection(), &xcb_input_id);
        if (watch && !restarted && eventType == "xcb_generic_event_t" &&
            (event->response_type & ~0x80) == XCB_GE_GENERIC &&
            event->extension == input->major_opcode &&
            event->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            restarted = true;
            watch->start();
        }
        return false;
    }
};

}  // namespace

// The watch of presses on the whole X server, on the test's own Xvfb.
class X11PressWatchTest : public QObject {
    Q_OBJECT

private slots:
    // A press made before the watch starts is never told: the click that opened the popup
    // (its press is still on its way when the tray's activation shows the popup, or read but
    // not yet told) must not close it. Presses after the start are, and a stopped watch tells
    // none while another watch of the process still hears them.
    void pressBeforeTheStartIsNotTold_data() {
        QTest::addColumn<bool>("read");
        QTest::newRow("still on its way from the server") << false;
        QTest::newRow("read, not yet told") << true;
    }
    void pressBeforeTheStartIsNotTold() {
        QFETCH(bool, read);
        RestartOnPress restarter;
        std::unique_ptr<X11PressWatch> watch = X11PressWatch::attach();
        QVERIFY(watch != nullptr);
        QSignalSpy told(watch.get(), &X11PressWatch::pressed);
        watch->start();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();

        XTestPointer::click(screen.center(), 1);
        if (read) {
            restarter.watch = watch.get();
            QTRY_VERIFY(restarter.restarted);
        } else {
            watch->start();
        }
        const QPoint later = screen.center() + QPoint(40, 30);
        XTestPointer::click(later, 3);
        QTRY_VERIFY(!told.isEmpty());
        // Anything the server sent before the later press has been read by now, and told.
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.constFirst().constFirst().toPoint(), later);

        watch->stop();
        std::unique_ptr<X11PressWatch> other = X11PressWatch::attach();
        QSignalSpy otherTold(other.get(), &X11PressWatch::pressed);
        other->start();
        XTestPointer::click(screen.center(), 1);
        QTRY_COMPARE(otherTold.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(told.count(), 1);
    }
};

QTEST_MAIN(X11PressWatchTest)
#include "tst_x11presswatch.moc"
