#pragma once

#include "ui/panel/CardFrame.h"

#include <functional>

class PanelLabel;
class QPushButton;
class ToolGlyph;

// Stands in for the provider card of a paused tool, with the way back: Resume.
class PausedCard : public CardFrame {
    Q_OBJECT
public:
    explicit PausedCard(std::function<void(const QString&)> resume, QWidget* parent = nullptr);

    void setTool(const QString& toolId);
    const QString& tool() const { return toolId_; }
    QPushButton& button() const { return *button_; }

private:
    std::function<void(const QString&)> resume_;
    QString toolId_;
    ToolGlyph* icon_;
    PanelLabel* name_;
    QPushButton* button_;
};
