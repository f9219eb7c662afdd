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
    button->setProperty("prominent", prominent);
    if (prominent) {
        // The border is always there, clear, so the keyboard focus can show as a ring in the
        // text colour without the button changing size.
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background: palette(highlight); color: palette(highlighted-text);"
            " border: 2px solid transparent; border-radius: 5px; padding: 1px 8px; }"
            "QPushButton:focus { border-color: palette(highlighted-text); }"
            "QPushButton:pressed { background: palette(dark); }"));
    } else {
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; }"));
    }
}

}  // namespace SettingsButton
