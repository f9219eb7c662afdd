#pragma once

#include "model/SettingsEnums.h"
#include "model/ToolInfo.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class SegmentedPicker;
class ToolIcon;
class UsageStore;

// One tool of the Tray page's "Tools in the tray": a click hides the tool from the tray and
// panel or brings it back; the picker under it chooses the number the tool shows. A tool
// without numbers can't be switched and asks for a login on the Tools page first. The switch is
// a checkable button, checked exactly while the tool is shown (has numbers and isn't hidden),
// whoever changes that; toggling it in any way, a screen reader's included, switches the tool.
class MenuBarToolTile : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool hasNumbers = false;
        bool hidden = false;
        bool scrollMode = false;
        bool active() const { return hasNumbers && !hidden; }
        QString status;
        QString help;
        QString symbol;
    };
    static State state(const UsageStore& store, const ToolInfo& tool);
    static bool hasNumbers(const UsageStore& store, const QString& toolId);

    MenuBarToolTile(const ToolInfo& tool, UsageStore& store, QWidget* parent = nullptr);

    // Hides the tool when it has numbers and is shown; otherwise shows it.
    void toggle();
    // Stores `metric` as the tool's entry of the metrics, leaving the others.
    void setMetric(ToolMetric metric);

    // Checkable; checked while the tool is shown.
    QAbstractButton* button() const { return button_; }
    QLabel* statusLine() const { return status_; }
    SegmentedPicker* picker() const { return picker_; }
    bool hover() const { return hover_; }
    const State& shownState() const { return state_; }
    // Drawn dimmed: the tool has no numbers to switch.
    bool dimmed() const { return !state_.hasNumbers; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void sync();

    ToolInfo tool_;
    UsageStore& store_;
    State state_;
    bool hover_ = false;
    double look_ = 0;  // 1 active, 0 not, in between while the spring runs
    QAbstractButton* button_;
    ToolIcon* icon_;
    QLabel* status_;
    SegmentedPicker* picker_;
};
