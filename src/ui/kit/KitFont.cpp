/*
 * Builds fonts from pixel sizes and lays out text so that a changing digit does not shift its
 * neighbours. The measuring, outlining and drawing functions walk the text one character at a time
 * with the same advances, so a measured width fits what the other two lay out in the same font.
 */
#include "ui/kit/KitFont.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>

namespace KitFont {

namespace {

double logicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, or with a DPI that is not positive, 96 stands in, so font() never divides
    // by zero.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

double widestDigit(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    }
    return widest;
}

}  // namespace

QFont font(double pixels, Weight weight, double tracking) {
    QFont font = QGuiApplication::font();
    // A point is 1/72 inch, so 16 pixels at 96 DPI become 12 points. Sizes below one pixel are
    // raised to one, since setPointSizeF() needs a positive size.
    font.setPointSizeF(std::max(1.0, pixels) * 72.0 / logicalDpi());
    switch (weight) {
        case Weight::regular:
            font.setWeight(QFont::Normal);
            break;
        case Weight::medium:
            font.setWeight(QFont::Medium);
            break;
        case Weight::semibold:
            font.setWeight(QFont::DemiBold);
            break;
        case Weight::bold:
            font.setWeight(QFont::Bold);
            break;
    }
    // Zero leaves whatever letter spacing the application's font already has.
    if (tracking != 0) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    }
    return font;
}

double monoDigitWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const double cell = widestDigit(metrics);
    double width = 0;
    for (const QChar c : text) {
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    }
    return width;
}

QPainterPath monoDigitPath(const QFont& font, const QString& text, QPointF origin) {
    const QFontMetricsF metrics(font);
    const double cell = widestDigit(metrics);
    QPainterPath path;
    double x = origin.x();
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // With a cell of 8 and a digit 6 wide, the digit starts 1 pixel in and x still moves
            // on by 8.
            path.addText(QPointF(x + (cell - advance) / 2, origin.y()), font, QString(c));
            x += cell;
        } else {
            path.addText(QPointF(x, origin.y()), font, QString(c));
            x += advance;
        }
    }
    return path;
}

void drawMonoDigits(QPainter& painter, const QFont& font, const QString& text, QPointF origin) {
    const QFontMetricsF metrics(font);
    const double cell = widestDigit(metrics);
    painter.setFont(font);
    double x = origin.x();
    for (const QChar c : text) {
        // These steps must match monoDigitPath() and monoDigitWidth(), or drawn text would no
        // longer fit its measured width.
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            painter.drawText(QPointF(x + (cell - advance) / 2, origin.y()), QString(c));
            x += cell;
        } else {
            painter.drawText(QPointF(x, origin.y()), QString(c));
            x += advance;
        }
    }
}

}  // namespace KitFont
