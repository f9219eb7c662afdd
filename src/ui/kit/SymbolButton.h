#pragma once

#include "ui/kit/KitColors.h"

#include <QAbstractButton>
#include <QPointer>

class FocusHalo;
class SymbolView;

// A borderless button that is only a kit symbol in one colour, in a square of `pixels`; named
// for a screen reader by its help text. Tab reaches it; a ring just outside marks the focus, and
// Space, Return or Enter clicks it.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, double pixels, KitColors::Dynamic color,
                 QWidget* parent = nullptr);
    ~SymbolButton() override;

    const QString& symbol() const;
    // The tooltip (escaped: it may carry outside text) and the accessible name.
    void setHelp(const QString& help);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SymbolView* picture_;
    QPointer<FocusHalo> halo_;
};
