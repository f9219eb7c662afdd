#pragma once

class QPushButton;

// The welcome window's three kinds of button, styled over the desktop's own: filled with the
// accent colour for the action that moves the user on, plain text for the secondary way out,
// and a link for the lesser choice beside a filled one.
namespace WelcomeButtons {

// `large` for the footer's buttons.
void makeProminent(QPushButton* button, bool large = false);
void makePlain(QPushButton* button);
void makeLink(QPushButton* button);

}  // namespace WelcomeButtons
