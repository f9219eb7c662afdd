#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <memory>

// Tells of each press of a pointer button anywhere on the X server, without taking anything
// from anyone: it asks for XInput 2's raw button events, which the server copies to every client
// that wants them whichever window is under the pointer and whoever holds a grab. A popup that
// must close on a press outside it needs no grab of its own then, and the press still goes where
// it was aimed (a desktop whose window manager leaves the focus alone on a click on the desktop
// would otherwise never tell it).
class X11PressWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // A watch, or none where there is no X server or it has no XInput 2.
    static std::unique_ptr<X11PressWatch> attach();
    ~X11PressWatch() override;

    // Begins telling of presses, only those the server sees from now on (one made a moment
    // earlier and still on its way, such as the click that opened the popup, is not told).
    void start();
    // Stops telling; the server stops sending once no watch of this process wants them.
    void stop();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A button pressed (not a wheel turned); `where` is the pointer then, in logical pixels.
    void pressed(QPoint where);

private:
    explicit X11PressWatch(uint8_t opcode);
    // Asks the server for raw presses or lets them go; returns the request's sequence number.
    static uint32_t select(bool wanted);

    const uint8_t opcode_;
    bool watching_ = false;
    // Presses told by the server before the request of `since_` belong to an earlier watch.
    bool current_ = false;
    uint32_t since_ = 0;
};
