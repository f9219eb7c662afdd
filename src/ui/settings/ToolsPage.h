#pragma once

#include "model/ToolInfo.h"
#include "ui/settings/SettingsServices.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class ToolCard;
class UsageStore;

// The Tools page: one card per catalogue tool in the user's order, those with numbers (or
// paused) first, then the rest under "Not connected". The groups are worked out again at every
// change of the store, so a card moves between them by itself.
class ToolsPage : public QWidget {
    Q_OBJECT
public:
    struct Groups {
        QList<ToolInfo> connected;
        QList<ToolInfo> notConnected;
    };
    // The catalogue in the user's tool order, split by whether the store holds bars for the
    // tool or the tool is paused (or `resuming`, as its card says).
    static Groups toolList(const UsageStore& store,
                           const std::function<bool(const QString& toolId)>& resuming = {});

    ToolsPage(UsageStore& store, const SettingsServices& services, QWidget* parent = nullptr);

    ToolCard* card(const QString& toolId) const { return cards_.value(toolId); }
    // The tool ids of each group as shown, in order.
    QStringList shownConnected() const;
    QStringList shownNotConnected() const;
    QLabel* notConnectedHeading() const { return heading_; }

private:
    void regroup();

    UsageStore& store_;
    QMap<QString, ToolCard*> cards_;
    QVBoxLayout* connected_;
    QVBoxLayout* notConnected_;
    QLabel* heading_;
};
