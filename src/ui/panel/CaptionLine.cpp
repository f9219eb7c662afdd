#include "ui/panel/CaptionLine.h"

#include "ui/kit/SymbolView.h"
#include "ui/panel/PanelLabel.h"

#include <QHBoxLayout>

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
    layout->addWidget(label_, 1);
    hide();
}

void CaptionLine::display(const QString& symbol, const QString& text, KitColors::Dynamic color) {
    symbol_->setSymbol(symbol, color);
    label_->setColor(color);
    label_->display(text);
    setVisible(!text.isEmpty());
}

QString CaptionLine::text() const {
    return label_->text();
}

QString CaptionLine::symbol() const {
    return symbol_->symbol();
}
