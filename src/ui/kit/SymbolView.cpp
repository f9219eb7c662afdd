/*
 * Draws a named symbol in one colour and presents it to screen readers as a graphic. The name and
 * colour are kept and used at paint time, so changing them needs just a repaint.
 */
#include "ui/kit/SymbolView.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/ToolTipText.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <cmath>

namespace {

// Qt asks installed factories by class name; null leaves other classes to the rest.
QAccessibleInterface* pictureAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("SymbolView") || !object->isWidgetType()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
}

}  // namespace

SymbolView::SymbolView(const QString& symbol, double pixels, KitColors::Dynamic color,
                       QWidget* parent)
    : QWidget(parent), symbol_(symbol), pixels_(pixels), color_(std::move(color)) {
    // Runs once, with the first SymbolView made; later ones reuse the installed factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pictureAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& symbol, KitColors::Dynamic color) {
    symbol_ = symbol;
    color_ = std::move(color);
    // The size depends on pixels_ alone, so a new symbol needs no new layout.
    update();
}

void SymbolView::setHelp(const QString& help) {
    // Qt guesses rich text in tooltips: escape, so outside text shows as written.
    setPlainToolTip(*this, help);
    setAccessibleName(help);
}

QSize SymbolView::sizeHint() const {
    // Rounded up so a fractional size is not cut: 14.5 gives a side of 15.
    const int side = int(std::ceil(pixels_));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is resolved at each paint, against the widget as it is then.
    Symbols::draw(painter, symbol_, QRectF(rect()), color_.resolve(*this));
}
