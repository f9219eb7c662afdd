#include "ui/settings/SettingsButton.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitStyle.h"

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
    // The application's style draws both looks, so that they match every other button, and
    // from the palette the button has at each paint, so that a change of look reaches a button
    // made before it.
    button->setProperty("prominent", prominent);
    KitStyle::setPadding(button, 10, 3);
    button->update();
}

}  // namespace SettingsButton
