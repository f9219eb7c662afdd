#include "ui/panel/PanelLabel.h"

#include "ui/kit/TextTint.h"

PanelLabel::PanelLabel(double pixels, KitFont::Weight weight, KitColors::Dynamic color,
                       QWidget* parent)
    : FittedLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(KitFont::font(pixels, weight));
    setColor(std::move(color));
}

void PanelLabel::setColor(KitColors::Dynamic color) {
    // The look arrives as a new window colour from the panel; the text colour follows it.
    TextTint::apply(this, std::move(color));
}

void PanelLabel::display(const QString& text) {
    if (text != QLabel::text()) {
        setText(text);
    }
    setVisible(!text.isEmpty());
}
