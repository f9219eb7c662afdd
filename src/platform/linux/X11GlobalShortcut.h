#pragma once

#include "platform/GlobalShortcut.h"

#include <QAbstractNativeEventFilter>
#include <QString>

#include <memory>
#include <optional>

struct xcb_connection_t;

// The shortcut as a key grab on the X server's root window. The grab is made for the chord
// alone and with Caps Lock and Num Lock on, so either lock does not swallow the shortcut. A
// grab the server refuses (another program holds the chord) leaves the shortcut unregistered:
// refusal() says so, and a warning is logged once for the chord. One press fires once, however
// long the keys are held: the server's repeats of the held key count as nothing.
class X11GlobalShortcut final : public GlobalShortcut, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Absent unless the application runs on X11.
    static std::unique_ptr<X11GlobalShortcut> create(QObject* parent = nullptr);
    ~X11GlobalShortcut() override;

    void bind(const std::optional<KeyChord>& chord) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether a grab is held now.
    bool grabbed() const { return keycode_ != 0; }

private:
    X11GlobalShortcut(xcb_connection_t* connection, quint32 root, QObject* parent);
    void grab(const std::optional<KeyChord>& chord);
    void ungrab();
    // Whether a press of the chord at `time` is a new one, not the held key repeated.
    bool pressed(quint32 time);

    xcb_connection_t* connection_;
    quint32 root_;
    quint8 keycode_ = 0;  // 0: nothing grabbed
    quint16 modifiers_ = 0;
    // The chord's key went down and its release hasn't been taken for real yet.
    bool down_ = false;
    // The time stamp of the key's last release since its last press: a press carrying the same
    // one is the server repeating the key.
    std::optional<quint32> releasedAt_;
    QString loggedRefusal_;
};
