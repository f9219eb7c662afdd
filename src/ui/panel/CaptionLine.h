#pragma once

#include "ui/kit/KitColors.h"

#include <QWidget>

class PanelLabel;
class SymbolView;

// A symbol and a text that wraps onto further lines instead of being cut: the card's stale and
// error captions, the token counting line and the notice.
class CaptionLine : public QWidget {
    Q_OBJECT
public:
    CaptionLine(double pixels, QWidget* parent = nullptr);

    // Shows `text` (plain) with `symbol` in `color`; an empty text hides the line.
    void display(const QString& symbol, const QString& text, KitColors::Dynamic color);
    QString text() const;
    QString symbol() const;

private:
    SymbolView* symbol_;
    PanelLabel* label_;
};
