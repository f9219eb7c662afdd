#include "ui/onboarding/WelcomeButtons.h"

#include "ui/kit/KitFont.h"

#include <QPushButton>

namespace WelcomeButtons {

void makeProminent(QPushButton* button, bool large) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: palette(highlight); color: palette(highlighted-text);"
            " border: none; border-radius: 6px; padding: %1px %2px; }"
            " QPushButton:pressed { background: palette(dark); }"
            " QPushButton:focus { outline: none; }")
            .arg(large ? 6 : 4)
            .arg(large ? 16 : 12));
    if (large) {
        button->setFont(KitFont::font(13, KitFont::Weight::medium));
    }
}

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
