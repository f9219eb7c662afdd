/*
 * Paints a symbol across the whole widget, with QAbstractButton supplying the clicks and no
 * keyboard focus taken. A new symbol or colour needs only a repaint, because the size depends on
 * the pixels given at construction.
 */
#include "ui/panel/SymbolView.h"

#include "ui/kit/Symbols.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(const QString& symbol, double pixels, KitColors::Dynamic color,
                       QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), pixels_(pixels), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolView::setSymbol(const QString& symbol, KitColors::Dynamic color) {
    symbol_ = symbol;
    color_ = std::move(color);
    update();
}

void SymbolView::setHelp(const QString& help) {
    // Qt guesses rich text in tooltips: escape, so outside text shows as written.
    setToolTip(help.toHtmlEscaped());
    setAccessibleName(help);
}

QSize SymbolView::sizeHint() const {
    // Rounded up so that a fractional size is not cut: 10.5 asks for 11 by 11.
    const int side = int(std::ceil(pixels_));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::draw(painter, symbol_, QRectF(rect()), color_.resolve(*this));
}
