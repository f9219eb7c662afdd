#include "ui/settings/SettingsButton.h"

#include "ui/kit/KitFont.h"

namespace SettingsButton {

QPushButton* make(const QString& text, bool prominent, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    setProminent(button, prominent);
    return button;
}

bool isProminent(const QPushButton* button) {
    return button->property("prominent").toBool();
}

void setProminent(QPushButton* button, bool prominent) {
    button->setFont(
        KitFont::font(12, prominent ? KitFont::Weight::semibold : KitFont::Weight::regular));
    // The application's style draws both looks, so that they match every other button.
    button->setProperty("prominent", prominent);
    // A style sheet draws its buttons' words itself: white on the accent is said here.
    button->setStyleSheet(
        prominent
            ? QStringLiteral("QPushButton { padding: 3px 10px; color: palette(highlighted-text); }")
            : QStringLiteral("QPushButton { padding: 3px 10px; }"));
    button->update();
}

}  // namespace SettingsButton
