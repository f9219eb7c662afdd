#pragma once

#include "ui/kit/ChoiceAccess.h"

#include <QAbstractButton>

// One page of the settings sidebar: its symbol and title on a 30-high rounded row, filled with
// the accent colour while selected and faintly while the pointer is over it. The whole row takes
// clicks. Screen readers hear the rows as one group of radio buttons, the page shown checked.
class SidebarRow : public QAbstractButton, public ChoiceAccess {
    Q_OBJECT
public:
    SidebarRow(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    bool isChosen() const override { return selected_; }
    void choose() override { click(); }
    void setSelected(bool selected);
    bool hover() const { return hover_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString symbol_;
    bool selected_ = false;
    bool hover_ = false;
    // The focus ring shows only when the keyboard brought the focus here.
    bool keyboardFocus_ = false;
};
