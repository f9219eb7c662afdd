#pragma once

#include "model/SettingsEnums.h"
#include "store/UsageStore.h"
#include "ui/kit/ChoiceAccess.h"

#include <QAbstractButton>

struct LabelLook;

// One tray style on the Tray page: a small dark strip showing exactly what the tray would show
// in that style, and the style's name with a check while it is the chosen one. Screen readers
// hear the cards as one group of radio buttons.
class StyleCard : public QAbstractButton, public ChoiceAccess {
    Q_OBJECT
public:
    using Items = QList<UsageStore::MenuItem>;

    // The items the preview draws of the page's preview items: in the one-tool style the first
    // item's tool with its session and weekly values (the weekly value made up as 30 more, at
    // most 100, when there is none); in the others every session item.
    static Items shownItems(MenuBarStyle style, const Items& items);

    StyleCard(MenuBarStyle style, QWidget* parent = nullptr);

    MenuBarStyle style() const { return style_; }
    bool selected() const { return selected_; }
    bool isChosen() const override { return selected_; }
    void choose() override { click(); }
    bool hover() const { return hover_; }
    void setPreview(const Items& items, bool selected, const LabelLook& look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    MenuBarStyle style_;
    Items items_;
    bool selected_ = false;
    bool hover_ = false;
    std::unique_ptr<LabelLook> look_;
};
