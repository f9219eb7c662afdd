#pragma once

#include "model/SettingsEnums.h"
#include "ui/kit/ChoiceAccess.h"
#include "ui/onboarding/RoundedBox.h"

#include <functional>

// One menu-bar look on the welcome window's look step: a radio mark, the look's name and a live
// preview of the label in that look. A click anywhere on it chooses the look. Screen readers hear
// the options as one group of radio buttons.
class StyleOption : public RoundedBox, public ChoiceAccess {
    Q_OBJECT
public:
    StyleOption(MenuBarStyle style, std::function<void(MenuBarStyle)> choose,
                QWidget* parent = nullptr);

    MenuBarStyle style() const { return style_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    bool isChosen() const override { return selected_; }
    void choose() override { choose_(style_); }

protected:
    // Taken here, so a click on the option never starts moving the window.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Reached with Tab like any control: Space or Return chooses the look.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarStyle style_;
    std::function<void(MenuBarStyle)> choose_;
    bool selected_ = false;
    QWidget* mark_ = nullptr;
};
