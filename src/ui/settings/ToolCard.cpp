/*
 * Builds the header of a tool's card once and from then on keeps it in step through sync, which
 * takes one reading of the facts, asks ToolCardRules what they mean and sets the widgets to match.
 * Store changes, sign-in waits, Google failures, toggling and resuming all lead there. The Gemini
 * id gets an AntigravityHeaderButton with its own wait; other tools get button_ and wait_, so one
 * arrangement or the other is null and antigravity_ is tested before either is used. The details
 * exist only while open: sync makes, refreshes and deletes them.
 */
#include "ui/settings/ToolCard.h"

#include "platform/AppSignals.h"
#include "readers/antigravity/AntigravityGoogle.h"
#include "store/UsageStore.h"
#include "ui/kit/FittedLabel.h"
#include "ui/kit/FocusMark.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TabChain.h"
#include "ui/kit/TextTint.h"
#include "ui/kit/ToolIcon.h"
#include "ui/kit/ToolTipText.h"
#include "ui/settings/AntigravityHeaderButton.h"
#include "ui/settings/AntigravitySource.h"
#include "ui/settings/BrowserWait.h"
#include "ui/settings/SettingsButton.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsDivider.h"
#include "ui/settings/SettingsSpring.h"
#include "ui/settings/StatusPill.h"
#include "ui/settings/ToolCardDetails.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The chevron that opens and closes the details; it turns upside down while they are open.
class Chevron : public QAbstractButton {
public:
    explicit Chevron(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // 0 points the chevron down and 1 points it up; the opening animation passes the values
    // between.
    void setTurn(double turn) {
        turn_ = turn;
        update();
    }
    double turn() const { return turn_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            FocusMark::paint(painter, QRectF(rect()), 6, palette());
        }
        // With the origin in the middle, the icon turns on its own centre: a turn of 0.5 is 90
        // degrees. The focus mark is painted before this and so stays upright.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(180 * turn_);
        Symbols::draw(painter, QStringLiteral("chevron.down"), QRectF(-5.5, -5.5, 11, 11),
                      SettingsColors::secondary(*this));
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    double turn_ = 0;
};

}  // namespace

ToolCard::ToolCard(const ToolInfo& tool, UsageStore& store, const SettingsServices& services,
                   QWidget* parent)
    : QWidget(parent), tool_(tool), store_(store), services_(services) {
    setObjectName(QStringLiteral("card:") + tool.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("header"));
    // Presses on the labels, the icon and the empty space reach the header and toggle the card in
    // eventFilter. The buttons take their own presses, so logging in or out does not open the
    // details as well.
    header_->installEventFilter(this);
    header_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new ToolIcon(tool_, 30, header_));

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    // The tool's name (one of ours, short) stays whole; maker and status end in "…" before
    // they push the buttons out of the card.
    auto* name = new QLabel(tool_.name, header_);
    name->setTextFormat(Qt::PlainText);
    name->setFont(KitFont::font(13, KitFont::Weight::semibold));
    auto* maker = new FittedLabel(tool_.maker, header_);
    maker->setFont(KitFont::font(11));
    maker->setForegroundRole(QPalette::PlaceholderText);
    titleLine->addWidget(name, 0, Qt::AlignBaseline);
    titleLine->addWidget(maker, 0, Qt::AlignBaseline);
    titleLine->addStretch(1);
    names->addLayout(titleLine);
    // Reader errors and remote messages come from outside: never read as rich text.
    status_ = new FittedLabel(header_);
    status_->setObjectName(QStringLiteral("status"));
    status_->setFont(KitFont::font(11));
    status_->setForegroundRole(QPalette::PlaceholderText);
    // A failure is said in red, in the shade that reads on the card in either look.
    TextTint::apply(status_, KitColors::readableText(KitColors::statusRed));
    // The text's own width is left out of the layout, so a long message takes the room that is
    // left instead of widening the card.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(status_);
    row->addLayout(names, 1);
    row->addSpacing(8);

    percent_ = new QLabel(header_);
    percent_->setObjectName(QStringLiteral("percent"));
    percent_->setTextFormat(Qt::PlainText);
    percent_->setFont(KitFont::font(12, KitFont::Weight::semibold));
    row->addWidget(percent_);
    pill_ = new StatusPill({}, header_);
    row->addWidget(pill_);

    if (tool_.id == ToolIds::gemini) {
        antigravity_ = new AntigravityHeaderButton(
            services_.google, AntigravitySource::setting(store_), services_.openAntigravity,
            store_.reads(ToolIds::gemini), header_);
        row->addWidget(antigravity_);
    } else {
        button_ = SettingsButton::make(QString(), false, header_);
        button_->setObjectName(QStringLiteral("action"));
        connect(button_, &QPushButton::clicked, this, &ToolCard::pressAction);
        row->addWidget(button_);
        wait_ = new BrowserWait(this);
        connect(wait_, &BrowserWait::cancelled, this, [this] {
            if (services_.signInWait.cancel) {
                services_.signInWait.cancel(tool_.id);
            }
        });
    }
    auto* chevron = new Chevron(header_);
    chevron_ = chevron;
    chevron_->setObjectName(QStringLiteral("chevron"));
    connect(chevron_, &QAbstractButton::clicked, this, &ToolCard::toggleExpanded);
    row->addWidget(chevron_);
    column->addWidget(header_);

    // While a sign-in waits for the browser its line and Cancel take a row of their own under the
    // header, in line with the name: beside the pill and the chevron the words had no room.
    waitRow_ = new QWidget(this);
    waitRow_->setObjectName(QStringLiteral("waitRow"));
    auto* waitLine = new QHBoxLayout(waitRow_);
    // The header's left margin, the icon's width and the spacing after it: 58, where the name
    // begins. A change to any of them above belongs here too.
    waitLine->setContentsMargins(16 + 30 + 12, 0, 16, 12);
    BrowserWait* wait = antigravity_ != nullptr ? antigravity_->wait() : wait_;
    waitLine->addWidget(wait);
    waitLine->addStretch(1);
    wait->installEventFilter(this);
    // The filter hears only later changes, so the starting state is read here. isVisibleTo asks
    // about the wait within its row, whether or not the card is on screen.
    waitRow_->setVisible(wait->isVisibleTo(waitRow_));
    column->addWidget(waitRow_);

    divider_ = new SettingsDivider(Qt::Horizontal, this);
    column->addWidget(divider_);
    // The sign-in's Cancel, made with the header's button, shows under the header.
    TabChain::order({header_, waitRow_});

    if (!tool_.available) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.6);
        setGraphicsEffect(dim);
    }
    connect(&store_, &UsageStore::changed, this, &ToolCard::sync);
    if (services_.appSignals != nullptr) {
        connect(services_.appSignals, &AppSignals::signInWaitingChanged, this,
                [this](const QString& toolId) {
                    if (toolId == tool_.id) {
                        sync();
                    }
                });
    }
    if (antigravity_ != nullptr && services_.google != nullptr) {
        // A Google sign-in that failed says why here, where it was started.
        connect(services_.google, &AntigravityGoogle::failureChanged, this, &ToolCard::sync);
    }
    // Has to stay last: sync sets the labels, the chevron and the divider, which must all exist by
    // now.
    sync();
}

ToolCardFacts ToolCard::facts() const {
    ToolCardFacts facts = ToolCardFacts::read(store_, tool_);
    // The store knows nothing of a resume chosen on the card, so it is added here for the rules to
    // take into account.
    facts.resuming = resuming();
    return facts;
}

bool ToolCard::detailsShown() const {
    return expanded_ && ToolCardRules::hasDetails(facts());
}

QPushButton* ToolCard::actionButton() const {
    if (antigravity_ != nullptr) {
        // Judged against the parent, not the screen, so the answer holds while the window is
        // hidden. Below, a button that has given way to the browser wait counts as none.
        return antigravity_->button()->isVisibleTo(antigravity_) ? antigravity_->button() : nullptr;
    }
    return action_.kind == ToolCardRules::Action::Kind::none || !button_->isVisibleTo(this)
               ? nullptr
               : button_;
}

BrowserWait* ToolCard::browserWait() const {
    BrowserWait* wait = antigravity_ != nullptr ? antigravity_->wait() : wait_;
    return wait->isVisibleTo(waitRow_) ? wait : nullptr;
}

void ToolCard::toggleExpanded() {
    if (!ToolCardRules::hasDetails(facts())) {
        return;
    }
    expanded_ = !expanded_;
    auto* chevron = static_cast<Chevron*>(chevron_);
    // Starts from the present turn, so a card closed halfway through opening goes back from 0.5
    // and does not jump to 1 first.
    SettingsSpring::animate(this, "chevron", chevron->turn(), expanded_ ? 1 : 0,
                            [chevron](double turn) { chevron->setTurn(turn); });
    sync();
    if (details_ != nullptr && details_->isVisible()) {
        // The details come in with a fade.
        auto* fade = new QGraphicsOpacityEffect(details_);
        details_->setGraphicsEffect(fade);
        // The details can be closed and deleted while the fade still runs. The effect belongs to
        // them and goes with them, so this pointer is tested before the effect is touched.
        QPointer<ToolCardDetails> shown(details_);
        SettingsSpring::animate(this, "fade", 0, 1, [fade, shown](double opacity) {
            if (!shown) {
                return;
            }
            fade->setOpacity(std::clamp(opacity, 0.0, 1.0));
            if (opacity >= 1) {
                shown->setGraphicsEffect(nullptr);
            }
        });
    }
}

void ToolCard::sync() {
    // Must run before the facts are read, as they include resuming(). Only `reading` ends here:
    // `asked` means setPaused has not returned yet, and an idle store then does not mean that the
    // read is over.
    if (resume_ == Resume::reading && !store_.refreshing()) {
        resume_ = Resume::none;
    }
    const ToolCardFacts facts = this->facts();
    const ConnectionState state = ToolCardRules::connectionState(facts);
    std::optional<QString> status = ToolCardRules::statusText(facts);
    // A failure replaces the usual status only while the tool is not connected and no new sign-in
    // is running; otherwise it stays empty and the rules' text stands.
    const QString signInFailure = antigravity_ != nullptr && services_.google != nullptr &&
                                          !state.isConnected() && !services_.google->signingIn()
                                      ? services_.google->failure()
                                      : QString();
    if (!signInFailure.isEmpty()) {
        status = signInFailure;
    }
    status_->setForegroundRole(signInFailure.isEmpty() ? QPalette::PlaceholderText
                                                       : QPalette::WindowText);
    status_->setText(status.value_or(QString()));
    setPlainToolTip(*status_, status.value_or(QString()));
    status_->setVisible(status.has_value());
    const bool showPercent = state.isConnected() && facts.hasNumbers();
    percent_->setText(showPercent ? LimitBar::percentText(facts.report->limits.first().percent,
                                                          store_.showsLeft())
                                  : QString());
    percent_->setVisible(showPercent);
    pill_->setState(ToolCardRules::pillState(facts));

    // Kept for later: pressAction does what was last worked out here, so a press matches the
    // button's label even if the store has moved on since.
    action_ = ToolCardRules::actionButton(facts);
    if (antigravity_ != nullptr) {
        antigravity_->sync();
    } else {
        const bool shown = action_.kind != ToolCardRules::Action::Kind::none;
        // A wait counts only where "Log In" would stand. Then the button is hidden and the wait
        // shown, which in turn brings up the row through eventFilter; with "Log Out" the button
        // stays.
        const bool waiting = action_.kind == ToolCardRules::Action::Kind::logIn &&
                             services_.signInWait.waits(tool_.id);
        button_->setVisible(shown && !waiting);
        wait_->setVisible(waiting);
        if (shown) {
            const bool logIn = action_.kind == ToolCardRules::Action::Kind::logIn;
            button_->setText(logIn ? QStringLiteral("Log In") : QStringLiteral("Log Out"));
            button_->setToolTip(action_.help);
            SettingsButton::setProminent(button_, logIn);
        }
    }

    const bool offers = ToolCardRules::hasDetails(facts);
    chevron_->setVisible(offers);
    const QString verb = expanded_ ? QStringLiteral("Hide") : QStringLiteral("Show");
    chevron_->setToolTip(verb + QStringLiteral(" details"));
    chevron_->setAccessibleName(verb + QLatin1Char(' ') + tool_.name + QStringLiteral(" details"));
    header_->setCursor(offers ? Qt::PointingHandCursor : Qt::ArrowCursor);

    // expanded_ is left as it is when the tool stops offering details, so they close now and open
    // again by themselves once they are offered.
    const bool open = expanded_ && offers;
    if (open && details_ == nullptr) {
        // The constructor fills itself in from these facts, so new details need no sync of their
        // own.
        details_ = new ToolCardDetails(tool_, store_, services_, facts, this);
        connect(details_, &ToolCardDetails::pauseChosen, this, &ToolCard::choosePause);
        layout()->addWidget(details_);
    } else if (!open && details_ != nullptr) {
        // Hidden at once but deleted later, because this can run inside a signal from a switch in
        // these very details. The pointer is cleared so that the next opening makes new ones.
        details_->hide();
        details_->deleteLater();
        details_ = nullptr;
    } else if (details_ != nullptr) {
        details_->sync(facts);
    }
    if (details_ != nullptr) {
        // Made last, the details (and a row offered later) would come after every other card.
        TabChain::order(QList<QWidget*>{header_, waitRow_} + details_->rows());
    }
    divider_->setVisible(open);
}

void ToolCard::pressAction() {
    const QString id = tool_.id;
    if (action_.kind == ToolCardRules::Action::Kind::logOut) {
        store_.logOut(id);
        return;
    }
    if (action_.kind == ToolCardRules::Action::Kind::logIn && services_.startBrowserLogin) {
        // The login can end long after the press. The callback holds a guarded store and a copy of
        // the id, and nothing of the card, so either may be gone by then.
        QPointer<UsageStore> store(&store_);
        services_.startBrowserLogin(id, [store, id] {
            if (store) {
                store->onWebLoginFinished(id);
            }
        });
    }
}

void ToolCard::choosePause(bool on) {
    // Resumed, the tool has no numbers until the read this starts has ended, and would look not
    // connected meanwhile: the switch (and the details holding it) stay until then, under the
    // focus that resumed it.
    resume_ = on ? Resume::none : Resume::asked;
    // A change announced during this call runs sync while the state is still `asked`, which keeps
    // the tool marked as resuming.
    store_.setPaused(tool_.id, on);
    if (resume_ == Resume::asked) {
        // If no read is under way after the call, there is nothing to wait for and the resume ends
        // at once; otherwise the sync that finds the store idle ends it.
        resume_ = store_.refreshing() ? Resume::reading : Resume::none;
        sync();
    }
}

// Serves two watched widgets, the header and the browser wait. The header's filter is set before
// waitRow_ exists, hence the null test. The wait is followed by the ToParent events because they
// arrive even while its row is hidden, when a plain Show would not.
bool ToolCard::eventFilter(QObject* watched, QEvent* event) {
    // The wait's row comes and goes with the wait.
    if (waitRow_ != nullptr && watched->parent() == waitRow_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        waitRow_->setVisible(event->type() == QEvent::ShowToParent);
    }
    if (watched == header_ && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other mouse buttons pass on untouched. A left press is used up even when the tool has no
        // details and toggleExpanded does nothing.
        if (mouse->button() == Qt::LeftButton &&
            header_->rect().contains(mouse->position().toPoint())) {
            toggleExpanded();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the outline, 1 wide and centred on this edge, falls wholly inside
    // the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool dark = SettingsColors::isDark(*this);
    painter.setBrush(dark ? QColor(255, 255, 255, 14) : QColor(Qt::white));
    painter.setPen(QPen(SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.18), 1));
    painter.drawRoundedRect(card, 12, 12);
}
