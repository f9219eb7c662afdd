#pragma once

#include "ui/panel/CardFrame.h"

#include <functional>

class PanelLabel;
class QPushButton;
class ToolGlyph;

// Stands in for the provider card of a tool that needs a login and has no numbers: it names the
// place to log in to and starts the tool's sign-in on every click.
class WebLoginCard : public CardFrame {
    Q_OBJECT
public:
    // `placeName` names where a tool's login happens; `logIn` starts the tool's sign-in.
    WebLoginCard(std::function<QString(const QString&)> placeName,
                 std::function<void(const QString&)> logIn, QWidget* parent = nullptr);

    void setTool(const QString& toolId);
    const QString& tool() const { return toolId_; }
    QPushButton& button() const { return *button_; }
    PanelLabel& prompt() const { return *prompt_; }

private:
    std::function<QString(const QString&)> placeName_;
    std::function<void(const QString&)> logIn_;
    QString toolId_;
    ToolGlyph* icon_;
    PanelLabel* name_;
    PanelLabel* prompt_;
    QPushButton* button_;
};
