#include "ui/onboarding/Onboarding.h"

#include "platform/Defaults.h"
#include "services/AlertService.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

Onboarding::Onboarding(Defaults& defaults, AlertService& alerts, QObject* parent)
    : QObject(parent), defaults_(defaults), alerts_(alerts) {}

Onboarding::~Onboarding() {
    delete window_;
}

void Onboarding::showOnboarding(UsageStore&) {
    if (!window_) {
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setAttribute(Qt::WA_QuitOnClose, false);
        window_->setWindowTitle(QStringLiteral("Welcome to Meterwick"));
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* title = new QLabel(QStringLiteral("Welcome to Meterwick"), window_);
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setBold(true);
        title->setFont(font);
        layout->addWidget(title);
        auto* text = new QLabel(
            QStringLiteral("Meterwick shows how much of your AI tools' usage limits you have "
                           "spent. Its numbers live in the tray."),
            window_);
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* start = new QPushButton(QStringLiteral("Get Started"), window_);
        start->setDefault(true);
        layout->addWidget(start, 0, Qt::AlignRight);
        connect(start, &QPushButton::clicked, this, &Onboarding::finishOnboarding);
        window_->resize(420, 200);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Onboarding::finishOnboarding() {
    defaults_.setBoolean(QStringLiteral("onboardingDone"), true);
    if (window_) {
        window_->close();
    }
    // Linux desktops post notifications without asking the user first: this only checks that
    // a notification server is there.
    alerts_.requestAuthorization();
}
