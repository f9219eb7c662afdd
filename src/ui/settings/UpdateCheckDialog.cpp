/*
 * Shows the state of an update check in one window that is reused from check to check. The updater
 * holds the state and the dialog keeps no copy: each `changed` signal runs refresh, which reads
 * the state again and sets texts, buttons and visibility from it. Buttons either call the updater
 * or go through reject, which hides the window and ends the check. The updater is held by
 * reference and must outlive the dialog.
 */
#include "ui/settings/UpdateCheckDialog.h"

#include "services/Updater.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

UpdateCheckDialog::UpdateCheckDialog(Updater& updater, QWidget* parent)
    : QDialog(parent), updater_(updater) {
    setWindowTitle(QStringLiteral("Software Update"));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(8);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setTextFormat(Qt::PlainText);  // versions and errors come from outside
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    // A 10-point default font gives an 11.5-point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    title_->setFont(titleFont);
    column->addWidget(title_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    column->addWidget(message_);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);  // busy: neither the feed nor the server tells us how long
    progress_->setTextVisible(false);
    column->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [this, buttons](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Stops a button from becoming the default just by taking the focus; the default is the
        // one refresh picks. While a check or download runs that is the hidden OK button, and
        // QDialog does not press a default button that is hidden, so Enter has no default to
        // trigger.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    later_ = button(QStringLiteral("Later"), QStringLiteral("later"));
    cancel_ = button(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    openPage_ = button(QStringLiteral("Open Download Page"), QStringLiteral("openDownloadPage"));
    install_ = button(QStringLiteral("Install and Relaunch"), QStringLiteral("installAndRelaunch"));
    ok_ = button(QStringLiteral("OK"), QStringLiteral("ok"));
    column->addSpacing(6);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &UpdateCheckDialog::reject);
    connect(later_, &QPushButton::clicked, this, &UpdateCheckDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &UpdateCheckDialog::reject);
    // Neither this button nor the next closes the window; it changes when the updater reports a
    // new state.
    connect(install_, &QPushButton::clicked, this, [this] { updater_.installFromCheck(); });
    connect(openPage_, &QPushButton::clicked, this, [this] { updater_.openDownloadPage(); });
    connect(&updater_, &Updater::changed, this, &UpdateCheckDialog::refresh);
    // Picks up a check that is already under way when the dialog is made; with none, the window
    // stays hidden.
    refresh();
}

// Cancel, Later and OK end here, and so do Escape and the window's close button, which QDialog
// sends through reject. With no check left there is nothing to dismiss, so the updater is not
// called.
void UpdateCheckDialog::reject() {
    QDialog::reject();
    if (updater_.checkState() != Updater::CheckState::none) {
        updater_.dismissCheck();
    }
}

void UpdateCheckDialog::refresh() {
    using State = Updater::CheckState;
    const State state = updater_.checkState();
    if (state == State::none) {
        // Plain hide, not reject: the check is already over, and the updater need not be told to
        // dismiss it.
        hide();
        return;
    }
    const bool busy = state == State::checking || state == State::downloading;
    const bool found = state == State::available;
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    // With an update found, installsInPlace decides between this button and the download page, so
    // exactly one of the two is offered beside Later.
    install_->setVisible(found && updater_.installsInPlace());
    openPage_->setVisible(found && !updater_.installsInPlace());
    later_->setVisible(found);
    ok_->setVisible(state == State::upToDate || state == State::failed);
    switch (state) {
        case State::none:
            // Not reached, since the early return above has handled this state.
            break;
        case State::checking:
            title_->setText(QStringLiteral("Checking for updates…"));
            message_->clear();
            break;
        case State::downloading:
            title_->setText(QStringLiteral("Downloading the update…"));
            message_->setText(QStringLiteral("Version %1").arg(updater_.availableVersion()));
            break;
        case State::upToDate:
            title_->setText(QStringLiteral("You're up to date."));
            message_->setText(QStringLiteral("Meterwick %1 is the newest version.")
                                  .arg(updater_.currentVersion()));
            break;
        case State::available:
            title_->setText(
                QStringLiteral("Version %1 is available.").arg(updater_.availableVersion()));
            message_->setText(
                QStringLiteral("You have Meterwick %1.").arg(updater_.currentVersion()));
            break;
        case State::failed:
            title_->setText(QStringLiteral("The update did not succeed."));
            message_->setText(updater_.checkMessage());
            break;
    }
    // "Checking" has no message, and neither does a failure whose text is empty; hiding the label
    // then keeps it from taking up room in the column.
    message_->setVisible(!message_->text().isEmpty());
    (found ? (updater_.installsInPlace() ? install_ : openPage_) : ok_)->setDefault(true);
    // The window comes to the front only when it first appears. Later changes, such as from
    // checking to available, update it in place and do not pull the focus away from another
    // window.
    if (!isVisible()) {
        show();
        raise();
        activateWindow();
    }
}
