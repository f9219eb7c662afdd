/*
 * Derives colours from a palette and from measured contrast, and maps tool ids and percentages to
 * fixed colours. readableOn() shifts a colour's lightness until contrast() reaches the wanted
 * ratio, and the text helpers build on it. Nothing is cached, so a result depends on the arguments
 * alone.
 */
#include "ui/kit/KitColors.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace KitColors {

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor Dynamic::resolve(const QPalette& palette) const {
    return resolve(isDark(palette));
}

QColor Dynamic::resolve(const QWidget& widget) const {
    return resolve(widget.palette());
}

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

}  // namespace

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour is always the numerator, so the order of the arguments does not matter,
    // and the 0.05 keeps black from causing a division by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& ink, const QColor& ground, double ratio) {
    // Near a luminance of 0.18 black and white contrast about equally with the ground, so above it
    // darkening has more reach and below it lightening has.
    const bool darken = luminance(ground) > 0.18;
    QColor shade = ink.toHsl();
    // A hundred steps of 0.01 span the whole lightness range, so the loop ends even when no shade
    // reaches the ratio; the result is then about black or white.
    for (int step = 0; step < 100 && contrast(shade, ground) < ratio; ++step) {
        const double l = shade.lightnessF() + (darken ? -0.01 : 0.01);
        shade.setHslF(shade.hslHueF(), shade.hslSaturationF(), std::clamp(l, 0.0, 1.0),
                      shade.alphaF());
    }
    return shade.toRgb();
}

Dynamic readableText(const QColor& ink) {
    return {readableOn(ink, hardestGround.dark), readableOn(ink, hardestGround.light)};
}

QColor fadedText(const QColor& ink, const QColor& ground, double opacity) {
    // At full opacity the ink is returned as it came, with no contrast check.
    if (opacity >= 1) {
        return ink;
    }
    const double a = std::clamp(opacity, 0.0, 1.0);
    // Black at opacity 0.3 on white mixes to a grey of 0.7, too faint to read, which readableOn()
    // then darkens.
    const QColor seen = QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)),
                                         float(ink.greenF() * a + ground.greenF() * (1 - a)),
                                         float(ink.blueF() * a + ground.blueF() * (1 - a)));
    // A little above 4.5, so that the rounding to whole colour steps keeps it there.
    return readableOn(seen, ground, 4.6);
}

QColor toolRingColor(const QString& toolId) {
    if (toolId == QLatin1String("claude"))
        return rgbF(1.0, 0.45, 0.18);
    if (toolId == QLatin1String("codex"))
        return rgbF(0.50, 0.53, 1.0);
    if (toolId == QLatin1String("gemini"))
        return rgbF(0.20, 0.56, 1.0);
    if (toolId == QLatin1String("grok"))
        return rgbF(0.05, 0.85, 0.72);
    if (toolId == QLatin1String("cursor"))
        return rgbF(0.62, 0.63, 0.70);
    return toolAccentColor(toolId);
}

QColor toolAccentColor(const QString& toolId) {
    if (toolId == QLatin1String("claude"))
        return rgbF(0.87, 0.52, 0.38);
    if (toolId == QLatin1String("codex"))
        return rgbF(0.43, 0.47, 0.90);
    if (toolId == QLatin1String("gemini"))
        return rgbF(0.26, 0.56, 0.98);
    if (toolId == QLatin1String("grok"))
        return rgbF(0.12, 0.72, 0.64);
    if (toolId == QLatin1String("cursor"))
        return rgbF(0.55, 0.56, 0.62);
    return accentIndigo;
}

QColor usageColor(double percent) {
    // Both comparisons are false for NaN, which is how it falls through to blue.
    if (percent >= 90) {
        return systemRed;
    }
    if (percent >= 70) {
        return systemOrange;
    }
    return systemBlue;
}

}  // namespace KitColors
