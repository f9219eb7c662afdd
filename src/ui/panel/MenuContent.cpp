/*
 * Builds the panel's widgets once and keeps them in step with the store. A store change reaches
 * storeChanged(), which queues one sync() or, while hidden, sets dirty_ for showEvent() to act on.
 * sync() reads the store, hands the values to header, rings and footer, lets fillCards() pick and
 * fill the card, and ends with fitScroll(). A click on a ring goes through select(), which changes
 * selected_ and then runs the same sync(). synced_ stays false until the first pass is done, which
 * keeps that pass free of slides and opening effects.
 */
#include "ui/panel/MenuContent.h"

#include "model/LimitBar.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "store/UsageStore.h"
#include "ui/kit/ClearScroll.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/PaceView.h"
#include "ui/kit/PanelIconButton.h"
#include "ui/kit/ScrollFollowsFocus.h"
#include "ui/kit/SymbolButton.h"
#include "ui/panel/BestToolHeadline.h"
#include "ui/panel/CardArea.h"
#include "ui/panel/OverviewRings.h"
#include "ui/panel/PanelFooter.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/PausedCard.h"
#include "ui/panel/ProviderCard.h"
#include "ui/panel/RemoteNoticeBanner.h"
#include "ui/panel/UpdatePill.h"
#include "ui/panel/WebLoginCard.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// fitScroll() measures the content at this width too. The column's side margins lie inside it,
// which leaves 330 - 12 - 12 = 306 for the cards.
constexpr int kWidth = 330;
// After a choice the card area holds its height this long, then settles.
constexpr double kHoldSeconds = 0.45;
constexpr double kTickSeconds = 30;

// Keeps the order of the reports, so comparing two such lists also notices tools that only swapped
// places.
QStringList ids(const QList<ProviderReport>& reports) {
    QStringList list;
    for (const ProviderReport& report : reports) {
        list.append(report.id);
    }
    return list;
}

}  // namespace

MenuContent::MenuContent(UsageStore& store, PanelServices services, QWidget* parent)
    : QWidget(parent), store_(store), services_(std::move(services)) {
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new PanelHeader(services_.updater, this);
    layout->addWidget(header_);
    connect(header_, &PanelHeader::refreshClicked, this, [this] { store_.refresh(); });
    connect(header_, &PanelHeader::settingsClicked, this, [this] {
        // An action left empty is skipped, since calling an empty std::function throws.
        if (services_.showSettings) {
            services_.showSettings();
        }
    });

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the controls inside, and the area follows the focus as it moves.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    stack_ = new QWidget(scroll_);
    auto* column = new QVBoxLayout(stack_);
    column->setContentsMargins(12, 0, 12, 10);
    column->setSpacing(10);

    banner_ = new RemoteNoticeBanner(services_.rules, stack_);
    column->addWidget(banner_);
    headline_ = new BestToolHeadline(stack_);
    column->addSpacing(2);
    column->addWidget(headline_);
    rings_ = new OverviewRings(stack_);
    column->addWidget(rings_);
    connect(rings_, &OverviewRings::toolChosen, this, &MenuContent::select);

    cardArea_ = new CardArea(stack_);
    column->addWidget(cardArea_);
    providerColumn_ = new QWidget(cardArea_);
    auto* providerLayout = new QVBoxLayout(providerColumn_);
    providerLayout->setContentsMargins(0, 0, 0, 0);
    providerLayout->setSpacing(12);
    providerCard_ =
        new ProviderCard([this](const QDateTime& date) { return store_.resetText(date); },
                         [this](const QString& toolId) {
                             if (services_.openDashboard) {
                                 services_.openDashboard(toolId);
                             }
                         },
                         providerColumn_);
    providerLayout->addWidget(providerCard_);
    pace_ = new PaceView(store_.history(), store_.environment().clock, providerColumn_);
    auto* paceRow = new QHBoxLayout;
    paceRow->setContentsMargins(4, 0, 4, 0);
    paceRow->addWidget(pace_);
    providerLayout->addLayout(paceRow);
    cardArea_->layout()->addWidget(providerColumn_);

    loginCard_ = new WebLoginCard(
        services_.loginPlaceName,
        [this](const QString& toolId) {
            if (!services_.startLogin) {
                return;
            }
            // The sign-in may end after the store: hold it weakly.
            QPointer<UsageStore> store(&store_);
            // toolId is captured by copy, because the sign-in can end long after the reference
            // passed in is gone.
            services_.startLogin(toolId, [store, toolId] {
                if (store) {
                    store->onWebLoginFinished(toolId);
                }
            });
        },
        cardArea_);
    cardArea_->layout()->addWidget(loginCard_);
    pausedCard_ = new PausedCard([this](const QString& toolId) { store_.setPaused(toolId, false); },
                                 cardArea_);
    cardArea_->layout()->addWidget(pausedCard_);
    // The three cards share the area's layout, where a hidden widget takes no room. They start
    // hidden and fillCards() turns on the one that applies.
    for (QWidget* card :
         {providerColumn_, static_cast<QWidget*>(loginCard_), static_cast<QWidget*>(pausedCard_)}) {
        card->hide();
    }

    // The all-hidden message, 20 points in from every side: the padding is its box's, since
    // a wrapping label measured its text without its side margins.
    hiddenBox_ = new QWidget(stack_);
    auto* hiddenLayout = new QVBoxLayout(hiddenBox_);
    hiddenLayout->setContentsMargins(20, 20, 20, 20);
    hiddenMessage_ = new PanelLabel(12, KitFont::Weight::regular, KitColors::textMuted, hiddenBox_);
    hiddenMessage_->setWordWrap(true);
    hiddenLayout->addWidget(hiddenMessage_);
    hiddenBox_->hide();
    column->addWidget(hiddenBox_);
    // Takes up spare height, so the items above stay packed at the top.
    column->addStretch(1);

    ClearScroll::setWidget(scroll_, stack_);
    ScrollFollowsFocus::attach(scroll_);
    stack_->installEventFilter(this);
    layout->addWidget(scroll_);

    footer_ = new PanelFooter(this);
    layout->addWidget(footer_);
    connect(footer_, &PanelFooter::quitClicked, this, [this] {
        if (services_.quit) {
            services_.quit();
        }
    });

    connect(&store_, &UsageStore::changed, this, &MenuContent::storeChanged);
    // Starting from the store's present count means that only later openings lead to
    // panelOpened(). The first sync() comes last because it fills every widget made above.
    panelOpens_ = store_.panelOpens();
    sync();
}

MenuContent::~MenuContent() = default;

MenuContent::ViewState MenuContent::viewState() const {
    return {selected_, lastIndex_, cardArea_->detailHeight(), slideForward_};
}

void MenuContent::setScrollCap(int cap) {
    if (cap != cap_) {
        cap_ = cap;
        fitScroll();
    }
}

// A height release that is already waiting reads reduced_ when it fires, so the new setting
// applies to it as well.
void MenuContent::setReducedMotion(bool reduced) {
    reduced_ = reduced;
    rings_->setReducedMotion(reduced);
    providerCard_->setAnimated(!reduced);
}

void MenuContent::storeChanged() {
    // Hidden, the change is only noted: nothing is laid out or drawn until the panel opens.
    if (!isVisible()) {
        dirty_ = true;
        return;
    }
    // A refresh changes many values in one go: fill the panel once, after the last.
    if (!syncQueued_) {
        syncQueued_ = true;
        // The call is bound to this object, so Qt drops it if the panel is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before sync(), so a change that arrives during the fill queues another
                // pass instead of being lost.
                syncQueued_ = false;
                // The panel may have closed since the change arrived.
                if (isVisible()) {
                    sync();
                } else {
                    dirty_ = true;
                }
            },
            Qt::QueuedConnection);
    }
}

void MenuContent::select(const QString& toolId) {
    // Choosing the chosen tool again changes nothing.
    if (selected_ == toolId) {
        return;
    }
    selected_ = toolId;
    selectionChanged();
    // Must be set before sync(), which uses it up. sync() runs directly here, even while the panel
    // is hidden; its own visibility check then leaves out the slide.
    transitionWanted_ = true;
    sync();
}

// Expects selected_ to hold the new choice already. The direction comes from the new and the
// previous place, so lastIndex_ is updated only afterwards: a move from place 0 to 2 asks
// slidesForward(2, 0), while updating first would compare 2 with itself.
void MenuContent::selectionChanged() {
    const int position = PanelChoice::selectionIndex(store_.visibleReports(), selected_);
    slideForward_ = PanelChoice::slidesForward(position, lastIndex_);
    lastIndex_ = position;
    // hideEvent() deletes this object, so the first choice after that makes a new one.
    if (!holds_) {
        holds_ = std::make_unique<QObject>();
    }
    // Every choice holds the height for its own while; whichever release comes runs.
    QPointer<MenuContent> self(this);
    // Choices at 0 s and 0.3 s release at 0.45 s and 0.75 s; the later one does not cancel the
    // earlier.
    store_.environment().clock.callAfter(kHoldSeconds, holds_.get(), [self] {
        if (self) {
            self->cardArea_->release(!self->reduced_);
        }
    });
}

// Called from within sync(), which goes on to read selected_, so a new choice made here needs no
// sync of its own. In the one-tool style the focused tool replaces whatever was chosen before;
// other styles keep the choice. transitionWanted_ is left alone, so the card changes without a
// slide.
void MenuContent::panelOpened() {
    cardArea_->resetDetailHeight();
    if (store_.menuBarStyle() == MenuBarStyle::oneTool) {
        if (const std::optional<ProviderReport> focused = store_.focusedReport()) {
            if (selected_ != focused->id) {
                selected_ = focused->id;
                selectionChanged();
            }
        }
    }
    rings_->replay();
}

QSet<QString> MenuContent::staleSet(const QList<ProviderReport>& reports) const {
    QSet<QString> stale;
    for (const ProviderReport& report : reports) {
        if (store_.isStale(report.id)) {
            stale.insert(report.id);
        }
    }
    return stale;
}

// Brings every part of the panel up to date and may be called at any time after the widgets exist.
// dirty_ is cleared first, so a change noted during the fill stays noted.
void MenuContent::sync() {
    dirty_ = false;
    const QDateTime now = store_.environment().clock.now();
    // The two lists are not interchangeable: `reports` feeds the headline, rings and cards, and
    // the index from displayedIndex() belongs to it, while `visible` decides the all-hidden
    // message and the height reset.
    const QList<ProviderReport> reports = store_.panelReports();
    const QList<ProviderReport> visible = store_.visibleReports();

    // Handled before the rings and the card are filled, because panelOpened() can change
    // selected_, which both depend on.
    if (store_.panelOpens() != panelOpens_) {
        panelOpens_ = store_.panelOpens();
        if (synced_) {
            panelOpened();
        }
    }
    const QStringList visibleIds = ids(visible);
    // The held height belonged to the earlier set of tools, so it is dropped when one is added,
    // removed or moved.
    if (synced_ && visibleIds != visibleIds_) {
        cardArea_->resetDetailHeight();
    }
    visibleIds_ = visibleIds;

    header_->setConnected(PanelChoice::allConnected(reports, store_.claudeNeedsLogin()));
    header_->setRefreshing(store_.refreshing());
    footer_->setState(store_.checking(), store_.lastUpdated(), store_.syncStatus());

    headline_->setReports(reports);
    const bool showsLeft = store_.showsLeft();
    // Counted before setValues() so that a change in the number of tiles can be seen. The Tab
    // order is rebuilt only then and on the first pass.
    const qsizetype tilesBefore = rings_->tiles().size();
    rings_->setValues(
        {reports, selected_, staleSet(reports), store_.justRefilled(), showsLeft, now});
    if (rings_->tiles().size() != tilesBefore || !synced_) {
        chainFocus();
    }

    const std::optional<qsizetype> shown = PanelChoice::displayedIndex(reports, selected_);
    const QString shownId = shown ? reports[*shown].id : QString();
    // Only select() asks for a slide, so a card that changes through a refresh or an opening is
    // swapped in place. The wish is cleared whether or not it was used; otherwise a click that
    // left the same card showing would make some later refresh slide.
    const bool slide = synced_ && isVisible() && shownId != displayedId_ && transitionWanted_;
    transitionWanted_ = false;
    if (slide) {
        // The lambda refers to locals of this function, so transition() has to run it before it
        // returns.
        cardArea_->transition(slideForward_, reduced_, [&] { fillCards(reports, shown); });
    } else {
        fillCards(reports, shown);
    }

    hiddenMessage_->display(visible.isEmpty()
                                ? QStringLiteral("All tools are hidden. Turn them on in Settings.")
                                : QString());
    hiddenBox_->setVisible(visible.isEmpty());
    // Set only now because the steps above use it to tell the first fill from later ones.
    // fitScroll() follows, so that it measures the filled content.
    synced_ = true;
    fitScroll();
}

// Shows the card that fits the report, or none when `shown` is empty. displayedId_ is recorded
// here, and the next sync() compares against it to see whether the card changes. The tests on `r`
// come first in each condition, so a missing report is never read.
void MenuContent::fillCards(const QList<ProviderReport>& reports, std::optional<qsizetype> shown) {
    const ProviderReport* r = shown ? &reports[*shown] : nullptr;
    displayedId_ = r ? r->id : QString();
    card_ = PanelChoice::card(r, r && store_.pausedTools().contains(r->id),
                              r && store_.needsLogin(r->id));
    providerColumn_->setVisible(card_ == PanelChoice::Card::provider);
    loginCard_->setVisible(card_ == PanelChoice::Card::login);
    pausedCard_->setVisible(card_ == PanelChoice::Card::paused);
    // The cases for the three cards use r unchecked, so PanelChoice::card() has to answer none for
    // a null report.
    switch (card_) {
        case PanelChoice::Card::none:
            break;
        case PanelChoice::Card::paused:
            pausedCard_->setTool(r->id);
            break;
        case PanelChoice::Card::login:
            loginCard_->setTool(r->id);
            break;
        case PanelChoice::Card::provider: {
            // Built anew for each fill, so a plan or time the store lacks for this tool stays at
            // its default and is not carried over from the last one.
            ProviderCard::Values values;
            values.report = *r;
            values.via = store_.via(r->id);
            const auto plan = store_.plans().constFind(r->id);
            if (plan != store_.plans().constEnd()) {
                values.plan = *plan;
            }
            const auto success = store_.lastSuccess().constFind(r->id);
            if (success != store_.lastSuccess().constEnd()) {
                values.updatedAt = *success;
            }
            values.stale = store_.isStale(r->id);
            // Follows checking(), as the footer does; the header follows refreshing().
            values.refreshing = store_.checking();
            values.showsLeft = store_.showsLeft();
            values.now = store_.environment().clock.now();
            providerCard_->setValues(values);
            pace_->setReport(*r);
            break;
        }
    }
}

void MenuContent::chainFocus() {
    // From the panel itself, so that the first Tab lands on the first control.
    QList<QWidget*> chain{this, &header_->pill(), &header_->refreshButton(),
                          &header_->settingsButton()};
    for (RingTile* tile : rings_->tiles()) {
        chain.append(tile);
    }
    // The buttons of all three cards stay in the chain. Tab passes over hidden widgets, so
    // switching cards needs no new order.
    chain.append({&providerCard_->openButton(), &loginCard_->button(), &pausedCard_->button(),
                  &footer_->quitButton()});
    // Each call links one neighbouring pair: with two rings the chain has 10 widgets and gets 9
    // links.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
}

// Sizes the scroll area to its content, up to the cap. With a cap of 600, content of 400 gives an
// area of 400, while content of 700 gives 600 and scrolls. The layout is activated first so that
// its hints reflect the latest values, and height-for-width is used where wrapped text makes the
// height depend on the width.
void MenuContent::fitScroll() {
    QLayout* column = stack_->layout();
    column->activate();
    const int content = column->hasHeightForWidth() ? column->totalHeightForWidth(kWidth)
                                                    : column->totalSizeHint().height();
    const int height = std::min(content, cap_);
    // Under the cap the content scrolls: it keeps its own height rather than being squeezed
    // into the area.
    stack_->setMinimumHeight(content);
    // The minimum is compared too, as the area can happen to have the right height without being
    // fixed to it. An unchanged height emits nothing.
    if (scroll_->height() != height || scroll_->minimumHeight() != height) {
        scroll_->setFixedHeight(height);
        if (isVisible()) {
            emit heightChanged();
        }
    }
}

// A filter sees the event before the content has handled it, so the measuring is queued until the
// new layout is in. Requests before the first sync() are ignored, since that pass ends in
// fitScroll() anyway. The event is passed on, as the content still needs it.
bool MenuContent::eventFilter(QObject* watched, QEvent* event) {
    // The content's size changed (a card grew, a notice arrived): the scroll area follows.
    if (watched == stack_ && event->type() == QEvent::LayoutRequest && synced_) {
        QMetaObject::invokeMethod(this, &MenuContent::fitScroll, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void MenuContent::showEvent(QShowEvent* event) {
    if (dirty_) {
        sync();
    }
    QWidget::showEvent(event);
    QPointer<MenuContent> self(this);
    // Countdowns and ages move on without any store change, so the tick calls sync() itself.
    // Assigning tick_ deletes an earlier timer, which leaves one at most.
    tick_ = store_.environment().clock.repeat(kTickSeconds, this, [self] {
        if (self && self->isVisible()) {
            self->sync();
        }
    });
}

void MenuContent::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing of the panel runs while it is closed.
    tick_.reset();
    holds_.reset();
    rings_->fillAnimation().stop();
    if (cardArea_->transitioning()) {
        // Jumps to the end, where Qt stops the animation; a bare stop() would leave the slide
        // part-way.
        cardArea_->transitionAnimation().setCurrentTime(
            cardArea_->transitionAnimation().duration());
    }
    // The next showing then starts without a height held from this one.
    cardArea_->resetDetailHeight();
}

void MenuContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitColors::panelBackground.resolve(*this));
}

QStringList MenuContent::shownTools() const {
    QStringList list;
    for (const RingTile* tile : rings_->tiles()) {
        list.append(tile->report().id);
    }
    return list;
}

// Polishing comes first, as Qt otherwise leaves it until a widget is shown, and adjustSize() then
// gives the image its real size. The picture is thrown away; only the loading and layout it causes
// matter. dirty_ is not touched, so showEvent() still catches up with changes noted meanwhile.
void MenuContent::warmUp() {
    ensurePolished();
    layout()->activate();
    adjustSize();
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    render(&image);
}
