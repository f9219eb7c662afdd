/*
 * Colours a widget's text through its palette, with an event filter that the widget owns as its
 * child.
 */
#include "ui/kit/TextTint.h"

#include <QEvent>
#include <QWidget>

TextTint::TextTint(QWidget* widget, KitColors::Dynamic color)
    : QObject(widget), widget_(widget), color_(std::move(color)) {
    widget->installEventFilter(this);
}

void TextTint::apply(QWidget* widget, KitColors::Dynamic color) {
    // Only direct children are searched, so the tint of a nested widget is not mistaken for this
    // one's.
    auto* existing = widget->findChild<TextTint*>(QString(), Qt::FindDirectChildrenOnly);
    if (existing != nullptr) {
        existing->color_ = std::move(color);
        existing->tint();
        return;
    }
    (new TextTint(widget, std::move(color)))->tint();
}

bool TextTint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::PaletteChange) {
        tint();
    }
    // The event is passed on, so the widget still handles its own palette change.
    return false;
}

void TextTint::tint() {
    const QColor wanted = color_.resolve(widget_->palette());
    // Setting the palette sends another change; the comparison ends the round there.
    if (widget_->palette().color(QPalette::WindowText) != wanted) {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::WindowText, wanted);
        widget_->setPalette(palette);
    }
}
