#include "ui/kit/KitColors.h"

#include <QPalette>
#include <QWidget>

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
    if (percent >= 90) {
        return systemRed;
    }
    if (percent >= 70) {
        return systemOrange;
    }
    return systemBlue;
}

}  // namespace KitColors
