#include "ui/panel/CardFrame.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/PanelCard.h"

#include <QPainter>

CardFrame::CardFrame(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void CardFrame::setCardOn(bool on) {
    if (on != on_) {
        on_ = on;
        update();
    }
}

QRectF CardFrame::cardRect() const {
    return QRectF(rect().marginsRemoved(kShadowRoom));
}

void CardFrame::paintEvent(QPaintEvent*) {
    if (!on_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = KitColors::isDark(palette());
    // The content lies inside the padding, clear of the border, so both layers can go first.
    PanelCard::paintBehind(painter, cardRect(), radius_, dark);
    PanelCard::paintAbove(painter, cardRect(), radius_, dark);
}
