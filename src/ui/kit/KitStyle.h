#pragma once

#include <QProxyStyle>

// The look of our push buttons and scroll bars in every window, over Fusion (which draws the
// rest the same on every desktop):
// - a push button is a rounded tile: the base colour with a faint edge, or, when its
//   "prominent" property is true, filled with the accent (the palette's highlight, or the
//   colour in its "accent" property) with white text; a text flat button's "textRole" property
//   names the palette role of its words; a button given a padding (`setPadding`) is as small
//   as its words and that padding. No style sheet is needed for any of it: a widget with one
//   keeps the palette it had when the sheet was applied, and so the look of that moment;
// - buttons (flat ones too), pickers, fields and spin boxes show the focus mark (FocusMark)
//   while they have the focus;
// - a scroll bar is a slim rounded handle in the text colour, faint, with no arrows, so it
//   follows the light and dark palettes.
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    KitStyle();

    // Our style and the application's icon for every window.
    static void install();
    // `horizontal` and `vertical` points between the words of a push button and its edge.
    static void setPadding(QWidget* button, int horizontal, int vertical);

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& point, const QWidget* widget) const override;
};
