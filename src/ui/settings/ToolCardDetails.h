#pragma once

#include "model/LimitBar.h"
#include "model/ToolInfo.h"
#include "ui/settings/SettingsServices.h"
#include "ui/settings/ToolCardRules.h"

#include <QMap>
#include <QWidget>

class UsageStore;

// The open part of a tool card: one row per limit (label, bar, percentage, reset), then the
// tool's options (pause, in-app login, source pickers, Antigravity's rows). Every option writes
// its setting at once. The limit rows are made again when their numbers change; an option row
// stays the same control for as long as it is offered and shows each new value in place, so a
// change made on it (or a refresh meanwhile) leaves the keyboard focus where it was and readers
// hear the change from the control they are on.
class ToolCardDetails : public QWidget {
    Q_OBJECT
public:
    ToolCardDetails(const ToolInfo& tool, UsageStore& store, const SettingsServices& services,
                    const ToolCardFacts& facts, QWidget* parent = nullptr);

    // "Reset · full limit" for a bar whose window has passed, else the reset time, else empty.
    static QString resetCellText(const LimitBar& bar, const UsageStore& store);

    // Brings the rows in line with `facts` and the store.
    void sync(const ToolCardFacts& facts);
    // The rows as shown, top to bottom.
    QList<QWidget*> rows() const;

signals:
    // The user turned "Pause checking" on or off.
    void pauseChosen(bool on);

private:
    QString limitsShape(const ToolCardFacts& facts) const;
    QStringList optionKeys(const ToolCardFacts& facts) const;
    QWidget* makeLimitRows(const QList<LimitBar>& bars);
    QWidget* makeOption(const QString& key);
    void showValues(const ToolCardFacts& facts);
    void drop(QWidget* row);
    // The control of the option row `key`, while the row is offered.
    template <typename Control>
    Control* control(const QString& key) const {
        QWidget* row = options_.value(key);
        return row != nullptr ? row->findChild<Control*>() : nullptr;
    }

    ToolInfo tool_;
    UsageStore& store_;
    const SettingsServices& services_;
    QString limitsShape_;
    QWidget* limits_ = nullptr;
    QMap<QString, QWidget*> options_;
};
