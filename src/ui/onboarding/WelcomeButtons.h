#pragma once

class QPushButton;

// The welcome window's lesser buttons (the filled ones are the settings window's): plain text
// for the secondary way out, and a link for the lesser choice beside a filled one.
namespace WelcomeButtons {

void makePlain(QPushButton* button);
void makeLink(QPushButton* button);

}  // namespace WelcomeButtons
