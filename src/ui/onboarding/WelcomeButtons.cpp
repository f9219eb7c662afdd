#include "ui/onboarding/WelcomeButtons.h"

#include "ui/kit/KitFont.h"

#include <QPushButton>

namespace WelcomeButtons {

void makePlain(QPushButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    // Flat, and coloured by the application's style at each paint: a style sheet's colour
    // would stay the one of the look the button was made in.
    button->setFlat(true);
    button->setProperty("textRole", int(QPalette::PlaceholderText));
}

void makeLink(QPushButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(KitFont::font(11));
    button->setFlat(true);
    button->setProperty("textRole", int(QPalette::Link));
}

}  // namespace WelcomeButtons
