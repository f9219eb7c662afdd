#include "ui/onboarding/Onboarding.h"

#include "platform/Consent.h"
#include "platform/Defaults.h"
#include "services/AlertService.h"
#include "ui/onboarding/OnboardingWindow.h"

Onboarding::Onboarding(Defaults& defaults, OnboardingServices services, QObject* parent)
    : QObject(parent), defaults_(defaults), services_(std::move(services)) {}

Onboarding::~Onboarding() {
    delete window_;
}

QWidget* Onboarding::window() const {
    return window_;
}

OnboardingView* Onboarding::view() const {
    return window_ ? window_->view() : nullptr;
}

void Onboarding::showOnboarding(UsageStore& store) {
    if (!window_) {
        auto* view = new OnboardingView(store, services_, [this] { finishOnboarding(); });
        window_ = new OnboardingWindow(view);
    }
    window_->present();
}

void Onboarding::finishOnboarding() {
    defaults_.setBoolean(Consent::kWelcomeDoneKey, true);
    if (window_) {
        // The finish may come from a button inside the window: delete it once that has returned.
        window_->close();
        window_->deleteLater();
        window_ = nullptr;
    }
    services_.alerts.registerDefaults();
    // Linux desktops post notifications without asking the user first: the "request" checks
    // that a notification server is there and passes the answer on.
    services_.alerts.requestAuthorization();
    emit finished();
}

void Onboarding::panelAccessChanged() {
    if (OnboardingView* shown = view()) {
        shown->showPanelAccess();
    }
}
