#pragma once

#include "ui/settings/ViewSetting.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AntigravityGoogle;
class BrowserWait;
class QPushButton;

// Antigravity's header button: "Waiting for the browser…" with Cancel while a Google sign-in
// runs; otherwise "Open Antigravity" when the source is the app, "Log Out" of Google while signed
// in, else "Log In" with Google. Where the store doesn't read Antigravity (it wasn't installed at
// the start) a sign-in would bring no numbers: "Open Antigravity" (its download page when it
// isn't installed) stands in for "Log In".
class AntigravityHeaderButton : public QWidget {
    Q_OBJECT
public:
    enum class Look { progress, open, logOut, logIn };

    // `google` may be null: then there is no sign-in to start or end. `read`: whether the store
    // reads Antigravity.
    AntigravityHeaderButton(AntigravityGoogle* google, TextSetting source,
                            std::function<void()> openApp, bool read = true,
                            QWidget* parent = nullptr);

    static Look look(bool signingIn, const QString& source, bool connected, bool read = true);
    Look look() const { return look_; }
    QPushButton* button() const { return button_; }
    // Shown while the sign-in runs.
    BrowserWait* wait() const { return wait_; }

    // Reads the source and the sign-in again.
    void sync();

private:
    QPointer<AntigravityGoogle> google_;
    TextSetting source_;
    std::function<void()> openApp_;
    bool read_;
    QPushButton* button_ = nullptr;
    BrowserWait* wait_ = nullptr;
    Look look_ = Look::logIn;
};
