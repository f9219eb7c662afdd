#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;
class UsageStore;
struct ProviderReport;

// The panel's content: one card per tool the store puts in the panel, each with its limit bars,
// then the refresh and quit buttons. It observes the store and rebuilds when it changes.
class MenuContent : public QWidget {
    Q_OBJECT
public:
    MenuContent(UsageStore& store, std::function<void()> quit, QWidget* parent = nullptr);

    // The view's own state, as the panel starts: no tool selected, the first page, no detail
    // area, pages sliding forward.
    struct ViewState {
        std::optional<QString> selectedTool;
        int index = 0;
        double detailHeight = 0;
        bool slidesForward = true;
    };
    const ViewState& viewState() const { return viewState_; }

    // The tool ids of the cards shown, in order.
    QStringList shownTools() const { return shownTools_; }

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* makeCard(const ProviderReport& report);

    UsageStore& store_;
    std::function<void()> quit_;
    ViewState viewState_;
    QVBoxLayout* cards_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QStringList shownTools_;
    bool rebuildPending_ = false;
};
