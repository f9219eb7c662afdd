#pragma once

#include "ui/kit/KitColors.h"

#include <QAbstractButton>

// A kit symbol in one colour, drawn in a square of `pixels`; as a button it is borderless and
// named for a screen reader by its help text.
class SymbolView : public QAbstractButton {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, double pixels, KitColors::Dynamic color,
               QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, KitColors::Dynamic color);
    const QString& symbol() const { return symbol_; }
    // The tooltip (escaped: it may carry outside text) and the accessible name.
    void setHelp(const QString& help);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double pixels_;
    KitColors::Dynamic color_;
};
