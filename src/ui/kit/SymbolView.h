#pragma once

#include "ui/kit/KitColors.h"

#include <QWidget>

// A kit symbol in one colour, drawn in a square of `pixels`: a picture, which a screen reader
// announces as a graphic named by its help text (when it has one).
class SymbolView : public QWidget {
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
