/*
 * Provides the choice of Antigravity's source, the row that offers it and the header button whose
 * action depends on it. The row writes the choice through the TextSetting and has the store
 * refresh; the button reads the same kind of setting together with the Google sign-in's state and
 * reduces them to one Look. That Look decides both what the button shows and what a click does.
 * The sign-in object is held through a QPointer and tested before use, so both widgets work
 * without it.
 */
#include "ui/settings/AntigravityControls.h"

#include "platform/AppSignals.h"
#include "readers/antigravity/AntigravityGoogle.h"
#include "store/UsageStore.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/settings/BusyIndicator.h"
#include "ui/settings/SettingsButton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace AntigravitySource {

// The order must match labels(): the picker shows the labels while these words are stored, so
// "google" in second place belongs to "Google account".
QStringList values() {
    return {QStringLiteral("app"), QStringLiteral("google"), QStringLiteral("auto")};
}

QStringList labels() {
    return {QStringLiteral("Antigravity app"), QStringLiteral("Google account"),
            QStringLiteral("Automatic")};
}

TextSetting setting(UsageStore& store) {
    return TextSetting(store.environment().defaults, QStringLiteral("antigravitySource"),
                       QStringLiteral("auto"));
}

}  // namespace AntigravitySource

AntigravityGoogleRow::AntigravityGoogleRow(AntigravityGoogle* google, UsageStore& store,
                                           AppSignals* appSignals, QWidget* parent)
    : QWidget(parent),
      google_(google),
      store_(store),
      picker_(new QComboBox(this)),
      failure_(new QLabel(this)) {
    // The limit makes a long sign-in error wrap instead of widening the row.
    setMaximumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    picker_->addItems(AntigravitySource::labels());
    picker_->setFixedWidth(190);
    picker_->setAccessibleName(QStringLiteral("Source"));
    line->addWidget(picker_);
    line->addStretch(1);
    column->addLayout(line);
    // The sign-in's words come from outside (the Google server's error among them).
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    failure_->setFont(KitFont::font(11));
    // A copy of the label's palette is changed in one role only, WindowText, which a QLabel draws
    // its text with.
    QPalette red = failure_->palette();
    red.setColor(QPalette::WindowText, KitColors::statusRed);
    failure_->setPalette(red);
    column->addWidget(failure_);

    // The callback ignores the chosen value, since any new source calls for the same refresh.
    ViewBinding::bind(picker_, AntigravitySource::setting(store), AntigravitySource::values(),
                      [this](const QString&) { store_.refresh(); });
    if (google_) {
        connect(google_, &AntigravityGoogle::failureChanged, this,
                &AntigravityGoogleRow::showFailure);
    }
    if (appSignals != nullptr) {
        connect(appSignals, &AppSignals::antigravityGoogleChanged, this, [this] {
            // A row that is not on screen leaves the store alone when the sign-in changes.
            if (isVisible()) {
                store_.refresh();
            }
        });
    }
    // An error from before the row was built sends no signal any more, so it is fetched here once.
    showFailure();
}

void AntigravityGoogleRow::showFailure() {
    // The QPointer turns null when the sign-in object is destroyed; the text is then empty and the
    // label hidden, which also frees its space in the layout.
    const QString text = google_ ? google_->failure() : QString();
    failure_->setText(text);
    failure_->setVisible(!text.isEmpty());
}

AntigravityHeaderButton::AntigravityHeaderButton(AntigravityGoogle* google, TextSetting source,
                                                 std::function<void()> openApp, QWidget* parent)
    : QWidget(parent), google_(google), source_(std::move(source)), openApp_(std::move(openApp)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    progress_ = new BusyIndicator(this);
    line->addWidget(progress_);
    button_ = SettingsButton::make(QString(), false, this);
    line->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        // The click follows the Look set by the last sync(), so it does what the button's text
        // says even if the setting has changed since.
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
            // The button is hidden in this state; the case is there to do nothing if a click still
            // arrives.
            case Look::progress:
                break;
        }
    });
    // Both signals lead to the same full re-read, so the order in which they arrive does not
    // matter. A changed source is not listened for here: whoever changes it has to call sync().
    if (google_) {
        connect(google_, &AntigravityGoogle::signingInChanged, this,
                &AntigravityHeaderButton::sync);
        connect(google_, &AntigravityGoogle::connectedChanged, this,
                &AntigravityHeaderButton::sync);
    }
    sync();
}

AntigravityHeaderButton::Look AntigravityHeaderButton::look(bool signingIn, const QString& source,
                                                            bool connected) {
    // The order of the tests decides. A running sign-in hides everything else, and the source
    // "app" gives open even while Google is connected. "google" and "auto" are treated alike:
    // connected gives logOut, otherwise logIn.
    if (signingIn) {
        return Look::progress;
    }
    if (source == QLatin1String("app")) {
        return Look::open;
    }
    return connected ? Look::logOut : Look::logIn;
}

void AntigravityHeaderButton::sync() {
    // Without a sign-in object both flags are false, which leaves open for the source "app" and
    // logIn for the others.
    const bool signingIn = google_ && google_->signingIn();
    const bool connected = google_ && google_->connected();
    look_ = look(signingIn, source_.value(), connected);
    // Exactly one of the two is visible, as both tests use the same Look.
    progress_->setVisible(look_ == Look::progress);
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
        // The button is hidden during progress, so sharing the logIn texts is not seen.
        case Look::progress:
            button_->setText(QStringLiteral("Log In"));
            button_->setToolTip(QStringLiteral("Log in with Google"));
            break;
    }
}
