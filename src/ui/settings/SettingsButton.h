#pragma once

#include <QPushButton>

// The settings window's push buttons at the small control size: the standard look, or the
// prominent one (filled with the accent colour) for the action a card invites. The application's
// style draws both (its "prominent" property).
namespace SettingsButton {

QPushButton* make(const QString& text, bool prominent, QWidget* parent = nullptr);
void setProminent(QPushButton* button, bool prominent);
bool isProminent(const QPushButton* button);

}  // namespace SettingsButton
