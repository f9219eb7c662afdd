#include "ui/onboarding/WelcomeButtons.h"

#include "ui/kit/KitFont.h"

#include <QPushButton>

namespace WelcomeButtons {

void makePlain(QPushButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: palette(placeholder-text);"
                       " border: none; padding: 6px 8px; }"));
}

void makeLink(QPushButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(KitFont::font(11));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: palette(link); border: none;"
                       " padding: 0px; }"));
}

}  // namespace WelcomeButtons
