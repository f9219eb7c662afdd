/*
 * Builds the welcome window's content one step at a time: each change of step goes through
 * showStep(), which has makeStep() build a fresh page and hands it to the stack. Since pages are
 * rebuilt, the choices live outside them: the look in the store, the Antigravity choice in
 * keepGemini_ and the defaults, the login choice in launchAtLogin_ until finish() acts on it. The
 * footer's buttons drive this through next(), back() and finish(). finish() ends in onDone_, or
 * goes back to the last step with the reason when the login item can't be registered.
 */
#include "ui/onboarding/OnboardingView.h"

#include "model/ToolInfo.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "platform/LoginItem.h"
#include "readers/antigravity/AntigravityInstallation.h"
#include "store/UsageStore.h"
#include "ui/kit/ClearScroll.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/TabChain.h"
#include "ui/kit/TextTint.h"
#include "ui/onboarding/MenuBarHint.h"
#include "ui/onboarding/ReadingGuide.h"
#include "ui/onboarding/RoundedBox.h"
#include "ui/onboarding/StepDots.h"
#include "ui/onboarding/StepStack.h"
#include "ui/onboarding/StyleOption.h"
#include "ui/onboarding/WelcomeButtons.h"
#include "ui/onboarding/WelcomeIconRow.h"
#include "ui/onboarding/WelcomeTexts.h"
#include "ui/settings/BrandMark.h"
#include "ui/settings/PrivacyTexts.h"
#include "ui/settings/SettingsButton.h"
#include "ui/settings/SettingsSwitch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Left to itself, QLabel guesses whether a string is markup. Set to plain text, a label shows
// something like "<b>" in a path or a system message letter for letter. The secondary grey is a
// palette role rather than a fixed colour, so it follows a change of look.
QLabel* text(const QString& content, const QFont& font, QWidget* parent, bool secondary = false) {
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary) {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

// The last 4 points of the bottom margin add to the spacing of the step's own column, so the
// header stands a little further from the content than the rows do from each other.
QWidget* stepHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(6);
    column->addWidget(text(title, KitFont::font(26, KitFont::Weight::bold), header));
    column->addWidget(text(subtitle, KitFont::font(15), header, true));
    return header;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A switch row of the settings box: the title (and a detail under it) left, the switch right.
SettingsSwitch* switchRow(QVBoxLayout* box, const QString& title, const QString& detail, bool on,
                          QWidget* parent) {
    // The layouts start without a parent and get one when they are added to `box`; the labels and
    // the switch are given `parent` directly.
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(text(title, KitFont::font(13), parent));
    if (!detail.isEmpty()) {
        texts->addWidget(text(detail, KitFont::font(11), parent, true));
    }
    row->addLayout(texts, 1);
    auto* toggle = new SettingsSwitch(parent);
    // The state is set before the caller connects to toggled, so building the row never runs a
    // handler. Connected earlier, showing the last step with the choice on would save it again and
    // start Antigravity.
    toggle->setChecked(on);
    // The title is a separate label, so the switch needs the name itself for a screen reader to
    // say what it turns on.
    toggle->setAccessibleName(title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    box->addLayout(row);
    return toggle;
}

}  // namespace

OnboardingView::OnboardingView(UsageStore& store, OnboardingServices services,
                               std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), store_(&store), services_(std::move(services)), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("onboardingView"));
    // A key that was never saved counts as off.
    keepGemini_ = store.environment().defaults.boolean(kKeepAntigravityKey).value_or(false);
    // 560 × 520 where the screen has room; on a shorter one the step scrolls above the footer.
    setFixedWidth(kWidth);
    setMaximumHeight(kHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stack_ = new StepStack;
    body_ = ClearScroll::column(stack_, this);
    body_->setObjectName(QStringLiteral("stepBody"));
    column->addWidget(body_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 24, 24, 24);
    footer->setSpacing(10);
    // The footer's order is dots, free space, Skip, Back, primary. Skip and Back trade places by
    // visibility in showStep(), as the first step has nothing to go back to.
    dots_ = new StepDots(kSteps, this);
    footer->addWidget(dots_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    skip_ = new QPushButton(WelcomeTexts::skip, this);
    skip_->setObjectName(QStringLiteral("skip"));
    WelcomeButtons::makePlain(skip_);
    skip_->setToolTip(WelcomeTexts::skipHelp);
    skip_->setForegroundRole(QPalette::PlaceholderText);
    connect(skip_, &QPushButton::clicked, this, &OnboardingView::finish);
    footer->addWidget(skip_);
    back_ = new QPushButton(WelcomeTexts::back, this);
    back_->setObjectName(QStringLiteral("back"));
    back_->setMinimumHeight(30);
    back_->setMinimumWidth(80);
    connect(back_, &QPushButton::clicked, this, &OnboardingView::back);
    footer->addWidget(back_);
    // Made without a text: showStep() gives it one for the step it shows.
    primary_ = new QPushButton(this);
    primary_->setObjectName(QStringLiteral("primary"));
    primary_->setDefault(true);
    SettingsButton::setProminent(primary_, true);
    primary_->setFont(KitFont::font(13, KitFont::Weight::semibold));
    primary_->setMinimumHeight(30);
    connect(primary_, &QPushButton::clicked, this, &OnboardingView::primaryClicked);
    footer->addWidget(primary_);
    column->addLayout(footer);
    // Each step is drawn for the full height; the footer takes what is left at the bottom.
    stack_->setMinimumHeight(kHeight - footer->sizeHint().height());
    setMinimumHeight(footer->sizeHint().height() + 120);

    // The primary button is the window's default action; a plain window has no default button
    // of its own, so Return is wired here.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        // Qt tells the main Return key from the keypad's Enter, so both are wired. The window
        // context lets them work whichever widget in the window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, primary_, &QPushButton::click);
    }

    // Has to come last: showStep() uses the stack, the body, the dots and all three buttons.
    showStep(0, false);
}

QWidget* OnboardingView::stepContent() const {
    return stack_->content();
}

// Does nothing on the last step: with four steps, 2 + 1 is still below kSteps, 3 + 1 is not.
void OnboardingView::next() {
    if (step_ + 1 < kSteps) {
        showStep(step_ + 1, true);
    }
}

void OnboardingView::back() {
    if (step_ > 0) {
        showStep(step_ - 1, true);
    }
}

void OnboardingView::primaryClicked() {
    if (step_ + 1 == kSteps) {
        finish();
    } else {
        next();
    }
}

// Reached from Skip as well as from the last step's button. launchAtLogin_ starts out true, so
// skipping on the first step registers the login item too.
void OnboardingView::finish() {
    if (launchAtLogin_ && !services_.loginItem.isEnabled()) {
        if (const std::optional<QString> failure = services_.loginItem.registerItem()) {
            // Said where the choice is made, with the switch showing how things are; the
            // General page says it too until a change works. Finishing again goes on without it.
            services_.loginItem.setLastFailure(LoginItem::Failure{true, *failure});
            loginFailure_ = *failure;
            // Takes the real state, normally off after a failure, so the next finish() passes over
            // the registration and reaches onDone_. Turning the switch on again makes it try once
            // more.
            launchAtLogin_ = services_.loginItem.isEnabled();
            // The last step is built again even when it is already on screen, because makeDone()
            // reads loginFailure_ and launchAtLogin_ only while building. It slides in only when
            // coming from another step, such as after Skip.
            showStep(kSteps - 1, step_ != kSteps - 1);
            showLoginFailure();
            return;
        }
        // A registration that worked clears what an earlier attempt left.
        services_.loginItem.setLastFailure(std::nullopt);
    }
    if (onDone_) {
        onDone_();
    }
}

void OnboardingView::showLoginFailure() {
    // The switch sits low on the last step: scrolled to once the step is laid out.
    QPointer<QWidget> content = stack_->content();
    QMetaObject::invokeMethod(
        this,
        [this, content] {
            auto* failure =
                content ? content->findChild<QLabel*>(QStringLiteral("loginFailure")) : nullptr;
            if (!failure) {
                return;
            }
            // Two areas can hide the label: the step's own and the body around it. The inner one
            // scrolls first, so that the body then works with the label's new position.
            if (auto* area = content->findChild<QScrollArea*>()) {
                area->ensureWidgetVisible(failure);
            }
            body_->ensureWidgetVisible(failure);
        },
        Qt::QueuedConnection);
}

// Only writes to the store. The marks on the options follow from the store's changed signal,
// connected in makeLook().
void OnboardingView::selectStyle(MenuBarStyle style) {
    if (store_) {
        store_->setMenuBarStyle(style);
    }
}

void OnboardingView::setKeepAntigravityRunning(bool keep) {
    keepGemini_ = keep;
    if (store_) {
        // Saved before the launcher is called, because the launcher goes by this setting. Turning
        // the switch off only saves the choice.
        store_->environment().defaults.setBoolean(kKeepAntigravityKey, keep);
    }
    if (keep && services_.keepAntigravityRunningIfWanted) {
        services_.keepAntigravityRunningIfWanted();
    }
}

// The page is built and placed first, as the focus and Tab order below depend on what it contains.
// The dots and buttons are then set from `step` alone, so any step can be shown from any other.
void OnboardingView::showStep(int step, bool animated) {
    step_ = step;
    QWidget* page = makeStep(step);
    stack_->setContent(page, animated);
    // A step that scrolls by itself is the one Tab stop for the arrow and page keys: the body
    // around it has nothing left to scroll. The focus the body held (or would get when the
    // window opens) goes to the step, unmarked, as the body's was.
    auto* own = page->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    body_->setFocusPolicy(own != nullptr ? Qt::NoFocus : Qt::StrongFocus);
    // Taken into the window last, the step would come after the footer under it. Ordered once
    // the body is a stop or not: around the cycle the footer would otherwise already follow it.
    TabChain::order({page, skip_, back_, primary_});
    const QWidget* held = window()->focusWidget();
    // Focus on another control, such as the primary button, stays there, so someone going through
    // the steps by keyboard isn't thrown back into the page each time.
    if (own != nullptr && (held == nullptr || held == body_)) {
        own->setFocus(Qt::OtherFocusReason);
    }
    dots_->setCurrent(step);
    skip_->setVisible(step == 0);
    back_->setVisible(step > 0);
    primary_->setText(step + 1 == kSteps ? WelcomeTexts::start : WelcomeTexts::next);
}

// The page has no parent yet; the stack takes it over in showStep(). Its layout makes `content` a
// direct child of the page, which showStep() relies on to find a scrolling step.
QWidget* OnboardingView::makeStep(int step) {
    QWidget* content = nullptr;
    switch (step) {
        case 0:
            content = makeWelcome();
            break;
        case 1:
            content = makeConnect();
            break;
        case 2:
            content = makeLook();
            break;
        default:
            content = makeDone();
            break;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("step%1").arg(step));
    auto* margins = new QVBoxLayout(page);
    margins->setContentsMargins(44, 36, 44, 0);
    margins->addWidget(content);
    return page;
}

// Of the steps built here, only the last makes a MenuBarHint; on the others nothing is found and
// nothing happens. A step built later asks panelAccess() afresh.
void OnboardingView::showPanelAccess() {
    QWidget* content = stack_->content();
    if (auto* hint = content ? content->findChild<MenuBarHint*>() : nullptr) {
        hint->setAccess(panelAccess());
    }
}

PanelAccess OnboardingView::panelAccess() const {
    return services_.panelAccess ? services_.panelAccess() : PanelAccess{};
}

QWidget* OnboardingView::makeWelcome() {
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // This stretch and the one at the end share the spare height, which keeps the group centred
    // vertically.
    column->addStretch(1);
    column->addWidget(new BrandMark(84, step), 0, Qt::AlignHCenter);
    column->addWidget(new WelcomeIconRow(store_->environment().clock, step), 0, Qt::AlignHCenter);
    auto* title = text(WelcomeTexts::welcomeTitle, KitFont::font(30, KitFont::Weight::bold), step);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* body =
        text(panelAccess().tray ? WelcomeTexts::welcomeBody : WelcomeTexts::welcomeBodyWithoutTray,
             KitFont::font(15), step, true);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    column->addStretch(1);
    return step;
}

QWidget* OnboardingView::makeConnect() {
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(stepHeader(WelcomeTexts::connectTitle, WelcomeTexts::connectSubtitle, rows));
    const Environment& env = store_->environment();
    for (const ToolInfo& tool : ToolInfo::all()) {
        // Whether a tool is installed is looked up while the row is made, so leaving this step and
        // coming back picks up a tool installed in the meantime.
        column->addWidget(new ToolSetupRow(tool, *store_, ToolSetupRow::isInstalled(tool.id, env),
                                           services_.google, services_.appSignals,
                                           services_.startLogin, services_.signInWait, rows));
    }
    column->addWidget(text(WelcomeTexts::connectNote, KitFont::font(13), rows, true));
    column->addStretch(1);
    // No parent here: the page's layout adopts the scroll area in makeStep().
    return ClearScroll::column(rows, nullptr);
}

QWidget* OnboardingView::makeLook() {
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(stepHeader(WelcomeTexts::lookTitle, WelcomeTexts::lookSubtitle, step));
    auto* options = new QVBoxLayout;
    options->setSpacing(10);
    QList<StyleOption*> all;
    for (const MenuBarStyle style : SettingsEnums::allMenuBarStyles()) {
        auto* option = new StyleOption(
            style, [this](MenuBarStyle chosen) { selectStyle(chosen); }, step);
        options->addWidget(option);
        all.append(option);
    }
    // Selects the option that matches the store and deselects the others, so exactly the stored
    // style is marked even when it was changed elsewhere. The list is captured by value because
    // this function has returned by the time the signal comes.
    const auto mark = [this, all] {
        for (StyleOption* option : all) {
            option->setSelected(store_ && store_->menuBarStyle() == option->style());
        }
    };
    mark();
    // With `step` as the context the connection ends when the step goes, so the captured option
    // pointers aren't used after that.
    connect(store_, &UsageStore::changed, step, mark);
    column->addLayout(options);
    column->addStretch(1);
    return step;
}

// Both switches start from the view's members, not from their defaults, so choices made here
// survive a trip back to an earlier step.
QWidget* OnboardingView::makeDone() {
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(16);
    auto* title = text(WelcomeTexts::doneTitle, KitFont::font(26, KitFont::Weight::bold), step);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(new MenuBarHint(*store_, step, panelAccess()));
    column->addWidget(new ReadingGuide(panelAccess().tray, step));

    auto* settings = new RoundedBox(12, RoundedBox::faint(0.06), step);
    settings->setObjectName(QStringLiteral("settingsBox"));
    auto* box = new QVBoxLayout(settings);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    auto* heading = text(WelcomeTexts::settingsHeading.toUpper(),
                         KitFont::font(11, KitFont::Weight::semibold, 0.5), settings, true);
    box->addWidget(heading);
    // Without Antigravity the row and the divider under it are both left out, and the box starts
    // with the login switch.
    if (isAntigravityInstalled(store_->environment())) {
        auto* keep = switchRow(box, WelcomeTexts::keepAntigravity,
                               WelcomeTexts::keepAntigravityDetail, keepGemini_, settings);
        keep->setObjectName(QStringLiteral("keepAntigravity"));
        connect(keep, &QAbstractButton::toggled, this, &OnboardingView::setKeepAntigravityRunning);
        box->addWidget(divider(settings));
    }
    auto* launch = switchRow(box, WelcomeTexts::launchAtLogin, {}, launchAtLogin_, settings);
    launch->setObjectName(QStringLiteral("launchAtLogin"));
    connect(launch, &QAbstractButton::toggled, this, &OnboardingView::setLaunchAtLogin);
    if (!loginFailure_.isEmpty()) {
        // The system's words and paths: plain text.
        auto* failure = text(loginFailure_, KitFont::font(11), settings);
        // showLoginFailure() finds the label by this name; the two have to stay the same.
        failure->setObjectName(QStringLiteral("loginFailure"));
        TextTint::apply(failure, KitColors::readableText(KitColors::systemOrange));
        box->addWidget(failure);
    }
    column->addWidget(settings);

    auto* note = text(
        PrivacyTexts::welcomeNote(PrivacyTexts::cloudConfigured(store_->environment().defaults)),
        KitFont::font(11), step, true);
    note->setObjectName(QStringLiteral("diagnosticsNote"));
    note->setAlignment(Qt::AlignHCenter);
    note->setContentsMargins(12, 0, 12, 0);
    column->addWidget(note);
    return ClearScroll::column(step, nullptr);
}
