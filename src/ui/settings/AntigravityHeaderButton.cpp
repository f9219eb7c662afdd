/*
 * Shows either a wait indicator or one button whose text and action follow from a single Look.
 * sync() derives that Look from the sign-in's state, the stored source and read_, and the click
 * handler acts on the result. The sign-in's signals call sync() again, but a change of source does
 * not, so the owner has to call it then.
 */
#include "ui/settings/AntigravityHeaderButton.h"

#include "readers/antigravity/AntigravityGoogle.h"
#include "ui/kit/BusyIndicator.h"
#include "ui/settings/BrowserWait.h"
#include "ui/settings/SettingsButton.h"

#include <QHBoxLayout>
#include <QPushButton>

AntigravityHeaderButton::AntigravityHeaderButton(AntigravityGoogle* google, TextSetting source,
                                                 std::function<void()> openApp, bool read,
                                                 QWidget* parent)
    : QWidget(parent),
      google_(google),
      source_(std::move(source)),
      openApp_(std::move(openApp)),
      read_(read) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    wait_ = new BrowserWait(this);
    line->addWidget(wait_);
    // Cancelling does not touch look_ itself: the button comes back when a later sync() finds that
    // signingIn() is false.
    connect(wait_, &BrowserWait::cancelled, this, [this] {
        if (google_) {
            google_->cancelSignIn();
        }
    });
    button_ = SettingsButton::make(QString(), false, this);
    line->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        // The stored Look is used instead of a fresh one, so a click matches the text the user
        // saw.
        switch (look_) {
            case Look::open:
                if (openApp_) {
                    openApp_();
                }
                break;
            case Look::logOut:
                if (google_) {
                    google_->signOut();
                }
                break;
            case Look::logIn:
                if (google_) {
                    google_->signIn();
                }
                break;
            case Look::progress:
                break;
        }
    });
    if (google_) {
        // sync() reads both states afresh, so it does not matter which of the two signals comes
        // first.
        connect(google_, &AntigravityGoogle::signingInChanged, this,
                &AntigravityHeaderButton::sync);
        connect(google_, &AntigravityGoogle::connectedChanged, this,
                &AntigravityHeaderButton::sync);
    }
    sync();
}

AntigravityHeaderButton::Look AntigravityHeaderButton::look(bool signingIn, const QString& source,
                                                            bool connected, bool read) {
    // A running sign-in comes before everything else, so that it can be cancelled whatever the
    // source is.
    if (signingIn) {
        return Look::progress;
    }
    if (source == QLatin1String("app")) {
        return Look::open;
    }
    // Being connected is tested before read, so the user can log out even when read is false.
    if (connected) {
        return Look::logOut;
    }
    // With the source "google" and no connection, read decides: true offers the login, false falls
    // back to opening the app.
    return read ? Look::logIn : Look::open;
}

void AntigravityHeaderButton::sync() {
    const bool signingIn = google_ && google_->signingIn();
    const bool connected = google_ && google_->connected();
    look_ = look(signingIn, source_.value(), connected, read_);
    // The indicator and the button replace each other; they are never both set visible.
    wait_->setVisible(look_ == Look::progress);
    button_->setVisible(look_ != Look::progress);
    SettingsButton::setProminent(button_, look_ == Look::logIn);
    switch (look_) {
        case Look::open:
            button_->setText(QStringLiteral("Open Antigravity"));
            button_->setToolTip(QString());
            break;
        case Look::logOut:
            button_->setText(QStringLiteral("Log Out"));
            button_->setToolTip(QStringLiteral("Log out of Google"));
            break;
        case Look::logIn:
        // These texts are not seen during progress, because the button is hidden then.
        case Look::progress:
            button_->setText(QStringLiteral("Log In"));
            button_->setToolTip(QStringLiteral("Log in with Google"));
            break;
    }
}
