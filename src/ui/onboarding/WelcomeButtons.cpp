#include "ui/onboarding/WelcomeButtons.h"

#include "ui/kit/KitFont.h"

#include <QPushButton>

namespace WelcomeButtons {

void makePlain(QPushButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    // The colour is the style's, read at each paint: a colour in the style sheet would stay
    // the one of the look the button was made in.
    button->setProperty("textRole", int(QPalette::PlaceholderText));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 6px 8px; }"));
}

void makeLink(QPushButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(KitFont::font(11));
    button->setProperty("textRole", int(QPalette::Link));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 0px; }"));
}

}  // namespace WelcomeButtons
