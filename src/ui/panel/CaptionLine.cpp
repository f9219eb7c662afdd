/*
 * Switches one wrapping label between two leading marks, a symbol and a progress ring, which share
 * a row so that at most one takes up room. Both display calls set the marks, the colour and the
 * text together, and an empty text hides the whole line. The line starts hidden until one of them
 * gives it text.
 */
#include "ui/panel/CaptionLine.h"

#include "ui/kit/BusyIndicator.h"
#include "ui/kit/SymbolView.h"
#include "ui/panel/PanelLabel.h"

#include <QHBoxLayout>

#include <cmath>

CaptionLine::CaptionLine(double pixels, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    symbol_ = new SymbolView(QString(), pixels, KitColors::textMuted, this);
    label_ = new PanelLabel(pixels, KitFont::Weight::regular, KitColors::textMuted, this);
    label_->setWordWrap(true);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    symbol_->setAccessibleName(QString());
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    busy_ = new BusyIndicator(this, int(std::ceil(pixels)));
    busy_->hide();
    layout->addWidget(busy_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 1);
    hide();
}

void CaptionLine::display(const QString& symbol, const QString& text, KitColors::Dynamic color) {
    busy_->hide();
    symbol_->show();
    layout()->setSpacing(4);
    symbol_->setSymbol(symbol, color);
    label_->setColor(color);
    label_->display(text);
    setVisible(!text.isEmpty());
}

void CaptionLine::displayBusy(const QString& text, KitColors::Dynamic color) {
    symbol_->hide();
    busy_->setVisible(!text.isEmpty());
    label_->setColor(color);
    label_->display(text);
    setVisible(!text.isEmpty());
    // The ring stands a little further from the text than a symbol does; display sets the gap back
    // to 4.
    layout()->setSpacing(6);
}

bool CaptionLine::busy() const {
    // Asks for the ring's own hidden flag, not isVisible(), so the answer holds even while a
    // parent is not shown.
    return !busy_->isHidden();
}

QString CaptionLine::text() const {
    return label_->text();
}

QString CaptionLine::symbol() const {
    return symbol_->symbol();
}
