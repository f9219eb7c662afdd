#pragma once

#include "ui/settings/ViewSetting.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AntigravityGoogle;
class AppSignals;
class QComboBox;
class QLabel;
class QPushButton;
class UsageStore;

// Where Antigravity's numbers come from ("antigravitySource": "app", "google" or "auto", the
// default), as the picker lists them.
namespace AntigravitySource {
QStringList values();
QStringList labels();
TextSetting setting(UsageStore& store);
}  // namespace AntigravitySource

// Antigravity's source picker with the last Google sign-in error under it. A choice stores the
// source and asks the store to read again; so does a Google sign-in that finishes while the row
// is on screen.
class AntigravityGoogleRow : public QWidget {
    Q_OBJECT
public:
    // `google` and `appSignals` may be null (no sign-in in this build).
    AntigravityGoogleRow(AntigravityGoogle* google, UsageStore& store, AppSignals* appSignals,
                         QWidget* parent = nullptr);

    QComboBox* picker() const { return picker_; }
    QLabel* failure() const { return failure_; }

private:
    void showFailure();

    QPointer<AntigravityGoogle> google_;
    UsageStore& store_;
    QComboBox* picker_;
    QLabel* failure_;
};

// Antigravity's header button: a small progress indicator while a Google sign-in runs;
// otherwise "Open Antigravity" when the source is the app, "Log Out" of Google while signed in,
// else "Log In" with Google.
class AntigravityHeaderButton : public QWidget {
    Q_OBJECT
public:
    enum class Look { progress, open, logOut, logIn };

    // `google` may be null: then there is no sign-in to start or end.
    AntigravityHeaderButton(AntigravityGoogle* google, TextSetting source,
                            std::function<void()> openApp, QWidget* parent = nullptr);

    static Look look(bool signingIn, const QString& source, bool connected);
    Look look() const { return look_; }
    QPushButton* button() const { return button_; }

    // Reads the source and the sign-in again.
    void sync();

private:
    QPointer<AntigravityGoogle> google_;
    TextSetting source_;
    std::function<void()> openApp_;
    QPushButton* button_ = nullptr;
    QWidget* progress_ = nullptr;
    Look look_ = Look::logIn;
};
