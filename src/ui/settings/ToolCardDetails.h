#pragma once

#include "model/LimitBar.h"
#include "model/ToolInfo.h"
#include "ui/settings/ConnectionState.h"
#include "ui/settings/SettingsServices.h"

#include <QWidget>

class UsageStore;

// The open part of a tool card: one row per limit (label, bar, percentage, reset), then the
// tool's options (pause, in-app login, source pickers, Antigravity's rows). Every option writes
// its setting at once. Built anew when what it shows changes.
class ToolCardDetails : public QWidget {
    Q_OBJECT
public:
    ToolCardDetails(const ToolInfo& tool, UsageStore& store, const SettingsServices& services,
                    QWidget* parent = nullptr);

    // "Reset · full limit" for a bar whose window has passed, else the reset time, else empty.
    static QString resetCellText(const LimitBar& bar, const UsageStore& store);

    // Builds the rows again when anything they show has changed.
    void sync();

private:
    QString shape() const;
    void build();
    void addLimitRows(const QList<LimitBar>& bars);
    void addOptionRows(const ConnectionState& state, bool paused);

    ToolInfo tool_;
    UsageStore& store_;
    const SettingsServices& services_;
    QString shape_;
};
