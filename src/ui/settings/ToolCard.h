#pragma once

#include "model/ToolInfo.h"
#include "ui/settings/SettingsServices.h"
#include "ui/settings/ToolCardRules.h"

#include <QWidget>

class AntigravityHeaderButton;
class BrowserWait;
class QAbstractButton;
class QLabel;
class QPushButton;
class StatusPill;
class ToolCardDetails;
class UsageStore;

// One tool's card on the Tools page. Collapsed it is a header row: icon, name and maker, status
// line, first percentage, status pill, log-in or log-out button and a chevron. Expanded, the
// details (limit rows and options) open under it. Everything shown is worked out from the store
// again whenever it announces a change; only `expanded`, and a resume chosen on the card until the
// read it starts has ended, are the card's own.
class ToolCard : public QWidget {
    Q_OBJECT
public:
    ToolCard(const ToolInfo& tool, UsageStore& store, const SettingsServices& services,
             QWidget* parent = nullptr);

    const ToolInfo& tool() const { return tool_; }
    bool expanded() const { return expanded_; }
    // Whether the details are open now (expanded, and the tool offers them).
    bool detailsShown() const;
    ToolCardFacts facts() const;
    // Whether the user resumed the tool here and the read that follows has not ended.
    bool resuming() const { return resume_ != Resume::none; }

    // Flips `expanded` when the tool offers details; does nothing otherwise.
    void toggleExpanded();

    QWidget* header() const { return header_; }
    QAbstractButton* chevron() const { return chevron_; }
    QLabel* status() const { return status_; }
    QLabel* percent() const { return percent_; }
    StatusPill* pill() const { return pill_; }
    // The header's log-in or log-out button, when it shows one.
    QPushButton* actionButton() const;
    // "Waiting for the browser…" with Cancel, in place of "Log In" while the sign-in waits.
    BrowserWait* browserWait() const;
    ToolCardDetails* details() const { return details_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void pressAction();
    void choosePause(bool on);

    ToolInfo tool_;
    UsageStore& store_;
    const SettingsServices& services_;
    bool expanded_ = false;
    // A resume chosen on the card, from the choice (asked) to the end of the read it starts.
    enum class Resume { none, asked, reading };
    Resume resume_ = Resume::none;
    ToolCardRules::Action action_;
    QWidget* header_;
    QLabel* status_;
    QLabel* percent_;
    StatusPill* pill_;
    QPushButton* button_ = nullptr;
    BrowserWait* wait_ = nullptr;
    QWidget* waitRow_ = nullptr;
    AntigravityHeaderButton* antigravity_ = nullptr;
    QAbstractButton* chevron_;
    QWidget* divider_;
    ToolCardDetails* details_ = nullptr;
};
