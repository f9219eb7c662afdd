#pragma once

#include "ui/kit/KitColors.h"

#include <QObject>

class QWidget;

// Keeps a widget's text (its WindowText) in a colour of the light or the dark look: set at
// once, and set again whenever the widget's palette changes, which is how a change of look
// reaches a window that is already open.
class TextTint : public QObject {
    Q_OBJECT
public:
    // Tints `widget`'s text with `color`; a second call on the same widget replaces the colour.
    static void apply(QWidget* widget, KitColors::Dynamic color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextTint(QWidget* widget, KitColors::Dynamic color);
    void tint();

    QWidget* widget_;
    KitColors::Dynamic color_;
};
