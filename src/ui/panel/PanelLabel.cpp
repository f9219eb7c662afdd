#include "ui/panel/PanelLabel.h"

#include <QEvent>

PanelLabel::PanelLabel(double pixels, KitFont::Weight weight, KitColors::Dynamic color,
                       QWidget* parent)
    : FittedLabel(parent), color_(std::move(color)) {
    setTextFormat(Qt::PlainText);
    setFont(KitFont::font(pixels, weight));
    applyColor();
}

void PanelLabel::setColor(KitColors::Dynamic color) {
    color_ = std::move(color);
    applyColor();
}

void PanelLabel::display(const QString& text) {
    if (text != QLabel::text()) {
        setText(text);
    }
    setVisible(!text.isEmpty());
}

void PanelLabel::changeEvent(QEvent* event) {
    FittedLabel::changeEvent(event);
    // The look arrives as a new window colour from the panel; the text colour follows it.
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
}

void PanelLabel::applyColor() {
    const QColor wanted = color_.resolve(palette());
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        setPalette(p);
    }
}
