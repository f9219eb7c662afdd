#pragma once

#include "model/ProviderReport.h"
#include "platform/Clock.h"
#include "ui/panel/PanelChoice.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BestToolHeadline;
class CardArea;
class OverviewRings;
class PanelFooter;
class PanelHeader;
class PanelLabel;
class PausedCard;
class ProviderCard;
class QScrollArea;
class RemoteNoticeBanner;
class RemoteRules;
class UpdateStatus;
class UsageStore;
class WebLoginCard;
class PaceView;

// What the panel needs besides the store: the services it shows and the actions that leave it.
struct PanelServices {
    UpdateStatus& updater;
    RemoteRules& rules;
    // Opens a tool's own page or application.
    std::function<void(const QString& toolId)> openDashboard;
    // Where the login card sends the user: "claude.ai", "the website", ...
    std::function<QString(const QString& toolId)> loginPlaceName;
    // Starts a tool's sign-in; `completion` runs after a successful one only.
    std::function<void(const QString& toolId, std::function<void()> completion)> startLogin;
    std::function<void()> showSettings;
    std::function<void()> quit;
};

// The panel's content: header; a scrolling middle with the notice, the headline, the ring row and
// the card of the chosen tool (or its login or paused card); footer. The widgets are made once
// and filled again in place after every change of the store; while the panel is hidden a change
// is only noted, and the panel catches up when it is shown. Animations and the 30-s tick that
// keeps countdowns and ages current run only while it is visible.
class MenuContent : public QWidget {
    Q_OBJECT
public:
    MenuContent(UsageStore& store, PanelServices services, QWidget* parent = nullptr);
    ~MenuContent() override;

    // The view's own state: the chosen tool, its place among the visible tools, the held height
    // of the card area and the direction of the next slide.
    struct ViewState {
        std::optional<QString> selectedTool;
        int index = 0;
        double detailHeight = 0;
        bool slidesForward = true;
    };
    ViewState viewState() const;

    // The tallest the scrolling middle may be (from the screen the panel opens on).
    void setScrollCap(int cap);
    int scrollCap() const { return cap_; }
    void setReducedMotion(bool reduced);

    // Chooses the tool whose card is shown, as a click on its ring does.
    void select(const QString& toolId);

    // Lays the panel out once while hidden and draws it off screen, so the first opening finds
    // fonts loaded and layouts computed.
    void warmUp();

    // The tool ids of the ring row, in order.
    QStringList shownTools() const;
    // The id of the report whose card is shown; empty when none.
    QString displayedTool() const { return displayedId_; }
    PanelChoice::Card card() const { return card_; }

    PanelHeader& header() const { return *header_; }
    PanelFooter& footer() const { return *footer_; }
    RemoteNoticeBanner& banner() const { return *banner_; }
    BestToolHeadline& headline() const { return *headline_; }
    OverviewRings& rings() const { return *rings_; }
    CardArea& cardArea() const { return *cardArea_; }
    ProviderCard& providerCard() const { return *providerCard_; }
    WebLoginCard& loginCard() const { return *loginCard_; }
    PausedCard& pausedCard() const { return *pausedCard_; }
    PanelLabel& hiddenMessage() const { return *hiddenMessage_; }
    QScrollArea& scrollArea() const { return *scroll_; }
    // Whether a panel tick is waiting (for tests: none while hidden).
    bool ticking() const { return tick_ != nullptr; }

signals:
    // The preferred height changed while shown.
    void heightChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeChanged();
    void sync();
    void fillCards(const QList<ProviderReport>& reports, std::optional<qsizetype> shown);
    void panelOpened();
    void selectionChanged();
    void fitScroll();
    // Tab goes through the controls in the order they stand, rings included as they come.
    void chainFocus();
    QSet<QString> staleSet(const QList<ProviderReport>& reports) const;

    UsageStore& store_;
    PanelServices services_;

    std::optional<QString> selected_;
    int lastIndex_ = 0;
    bool slideForward_ = true;
    bool reduced_ = false;
    bool dirty_ = true;
    bool syncQueued_ = false;
    bool synced_ = false;
    int panelOpens_ = 0;
    QStringList visibleIds_;
    QString displayedId_;
    PanelChoice::Card card_ = PanelChoice::Card::none;
    int cap_ = PanelChoice::kMaximumCap;
    bool transitionWanted_ = false;

    PanelHeader* header_;
    QScrollArea* scroll_;
    QWidget* stack_;
    RemoteNoticeBanner* banner_;
    BestToolHeadline* headline_;
    OverviewRings* rings_;
    CardArea* cardArea_;
    QWidget* providerColumn_;
    ProviderCard* providerCard_;
    PaceView* pace_;
    WebLoginCard* loginCard_;
    PausedCard* pausedCard_;
    QWidget* hiddenBox_;
    PanelLabel* hiddenMessage_;
    PanelFooter* footer_;

    // Owns the pending height releases: deleting it drops them when the panel hides.
    std::unique_ptr<QObject> holds_;
    std::unique_ptr<Clock::Repeating> tick_;
};
