#include "ui/kit/SymbolButton.h"

#include "ui/kit/FocusHalo.h"
#include "ui/kit/ReturnClicks.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/ToolTipText.h"

SymbolButton::SymbolButton(const QString& symbol, double pixels, KitColors::Dynamic color,
                           QWidget* parent)
    : QAbstractButton(parent), picture_(new SymbolView(symbol, pixels, std::move(color), this)) {
    // The picture only draws: clicks and the screen reader's name belong to the button.
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The keyboard's only: a click leaves no mark behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    halo_ = new FocusHalo(*this);
    ReturnClicks::install(*this);
}

SymbolButton::~SymbolButton() {
    delete halo_;
}

const QString& SymbolButton::symbol() const {
    return picture_->symbol();
}

void SymbolButton::setHelp(const QString& help) {
    // Qt guesses rich text in tooltips: escape, so outside text shows as written.
    setPlainToolTip(*this, help);
    setAccessibleName(help);
}

QSize SymbolButton::sizeHint() const {
    return picture_->sizeHint();
}

void SymbolButton::paintEvent(QPaintEvent*) {}

void SymbolButton::resizeEvent(QResizeEvent*) {
    picture_->setGeometry(rect());
}
