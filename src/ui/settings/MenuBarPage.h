#pragma once

#include "store/UsageStore.h"
#include "ui/settings/ViewSetting.h"

#include <QList>
#include <QWidget>

class GroupedSection;
class MenuBarToolTile;
class QLabel;
class SegmentedPicker;
class SettingsSwitch;
class StyleCard;

// The Menu Bar page: the six styles with live previews, the tools in the menu bar with their
// numbers, "% used" or "% left", Claude's credits, and when rings change colour. Every change is
// written at once; the tray label, the panel and the widgets follow.
class MenuBarPage : public QWidget {
    Q_OBJECT
public:
    using Items = QList<UsageStore::MenuItem>;

    // The visible tools' session values (and weekly values for tools with two or more bars), in
    // the user's order; a fixed sample when no tool has numbers.
    static Items previewItems(const UsageStore& store);
    static Items sampleItems();
    // The whole number the Alerts note shows for the stored critical level: the level truncated
    // toward zero, or 90 when it is not a number from 0 to 100.
    static int criticalLevelShown(double level);
    static QString criticalNote(double level);

    MenuBarPage(UsageStore& store, QWidget* parent = nullptr);

    StyleCard* styleCard(MenuBarStyle style) const;
    MenuBarToolTile* tile(const QString& toolId) const;
    QStringList tileOrder() const;
    SegmentedPicker* numbersShow() const { return numbersShow_; }
    SettingsSwitch* credits() const { return credits_; }
    QLabel* toolsFooter() const;
    QLabel* criticalNoteLabel() const { return critical_; }

private:
    void sync();

    UsageStore& store_;
    QList<StyleCard*> styles_;
    QList<MenuBarToolTile*> tiles_;
    GroupedSection* tools_;
    SegmentedPicker* numbersShow_;
    SettingsSwitch* credits_;
    QLabel* critical_;
};
