#pragma once

#include "ui/settings/DiagnosticsRows.h"
#include "ui/settings/ReportProblemSheet.h"

#include <QPointer>
#include <QWidget>

class GroupedSection;
class QLabel;
class QPushButton;
class SettingsSwitch;
class UsageStore;

// The Diagnostics page: each tool's status, the last check, the cloud copy's state and the
// refresh speed; Check Now, Copy Report, the report-a-problem sheet and the consent to the
// diagnostics ("shareDiagnostics", absent counts as on). It follows the store live. Without a
// cloud database nothing can be sent: the report button is off and the footer says why.
class DiagnosticsPage : public QWidget {
    Q_OBJECT
public:
    DiagnosticsPage(UsageStore& store, ReportProblemSheet::Sender sender,
                    DiagnosticsRows::Origin origin, QWidget* parent = nullptr);

    // Puts the report on the clipboard and shows "Copied" for 2 s of the store's clock; each
    // press schedules its own reset.
    void copyReport();
    // Opens a fresh report-a-problem sheet, where a cloud database is set up to send it.
    void reportProblem();

    bool copied() const { return copied_; }
    bool reporting() const { return sheet_ != nullptr; }
    ReportProblemSheet* sheet() const { return sheet_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* reportButton() const { return report_; }
    SettingsSwitch* shareSwitch() const { return share_; }
    QLabel* sharingFooter() const;

private:
    struct ToolRow {
        QLabel* source;
        QLabel* lastGood;
        QLabel* lastProblem;
    };
    void refresh();

    UsageStore& store_;
    ReportProblemSheet::Sender sender_;
    DiagnosticsRows::Origin origin_;
    bool copied_ = false;
    QList<ToolRow> rows_;
    QLabel* lastCheck_;
    QLabel* cloud_;
    QLabel* speed_;
    QPushButton* check_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* report_ = nullptr;
    SettingsSwitch* share_ = nullptr;
    GroupedSection* sharing_ = nullptr;
    bool cloudConfigured_;  // read when the page is built, as the settings then stand
    QPointer<ReportProblemSheet> sheet_;
};
