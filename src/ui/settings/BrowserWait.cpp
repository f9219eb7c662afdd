/*
 * Lays out a busy ring, the waiting text and a Cancel button in one row and passes the button's
 * click on as the cancelled signal. The widget stops nothing itself: its owner must end the
 * sign-in on that signal.
 */
#include "ui/settings/BrowserWait.h"

#include "ui/kit/BusyIndicator.h"
#include "ui/kit/FittedLabel.h"
#include "ui/kit/KitFont.h"
#include "ui/settings/SettingsButton.h"

#include <QHBoxLayout>
#include <QPushButton>

BrowserWait::BrowserWait(QWidget* parent)
    : QWidget(parent), cancel_(SettingsButton::make(QStringLiteral("Cancel"), false, this)) {
    setObjectName(QStringLiteral("browserWait"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new BusyIndicator(this), 0, Qt::AlignVCenter);
    // Ends in "…" where a narrow card has no room for all of it.
    auto* text = new FittedLabel(kText, this);
    text->setObjectName(QStringLiteral("waitText"));
    text->setFont(KitFont::font(11));
    text->setForegroundRole(QPalette::PlaceholderText);
    // The stretch of 1 gives the text the spare width, while the ring and the button keep their
    // own.
    line->addWidget(text, 1, Qt::AlignVCenter);
    cancel_->setObjectName(QStringLiteral("cancelSignIn"));
    cancel_->setToolTip(QStringLiteral("Stop waiting for this sign-in"));
    line->addWidget(cancel_, 0, Qt::AlignVCenter);
    connect(cancel_, &QPushButton::clicked, this, &BrowserWait::cancelled);
}
