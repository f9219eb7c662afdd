#pragma once

#include "ui/kit/KitColors.h"

#include <QWidget>

class BusyIndicator;
class PanelLabel;
class SymbolView;

// A symbol and a text that wraps onto further lines instead of being cut: the card's stale and
// error captions, the token counting line (with a turning ring) and the notice.
class CaptionLine : public QWidget {
    Q_OBJECT
public:
    CaptionLine(double pixels, QWidget* parent = nullptr);

    // Shows `text` (plain) with `symbol` in `color`; an empty text hides the line.
    void display(const QString& symbol, const QString& text, KitColors::Dynamic color);
    // Shows `text` after a turning progress ring instead of a symbol; an empty text hides the
    // line (and stops the ring).
    void displayBusy(const QString& text, KitColors::Dynamic color);
    bool busy() const;
    QString text() const;
    QString symbol() const;

private:
    SymbolView* symbol_;
    BusyIndicator* busy_;
    PanelLabel* label_;
};
