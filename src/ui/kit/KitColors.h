#pragma once

#include <QColor>
#include <QString>

class QPalette;
class QWidget;

// The colours every panel view and the tray label draw with. Fixed colours are plain values; the
// seven that follow the panel's look are resolved at each paint from the palette the panel was
// given (its window colour tells light from dark), so a change of look recolours the next paint.
namespace KitColors {

// A colour with a dark-look and a light-look value.
struct Dynamic {
    QColor dark;
    QColor light;
    QColor resolve(bool darkLook) const { return darkLook ? dark : light; }
    QColor resolve(const QPalette& palette) const;
    QColor resolve(const QWidget& widget) const;
};

// A palette counts as dark when its window colour is darker than mid-grey.
bool isDark(const QPalette& palette);

inline QColor rgbF(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

inline const Dynamic panelBackground{rgbF(0.106, 0.110, 0.118), rgbF(0.941, 0.945, 0.953)};
inline const Dynamic cardBackground{rgbF(0.165, 0.169, 0.180), rgbF(1, 1, 1)};
inline const Dynamic cardBorder{rgbF(0.235, 0.243, 0.259), rgbF(0.898, 0.906, 0.918)};
inline const Dynamic textPrimary{rgbF(0.949, 0.949, 0.953), rgbF(0.059, 0.063, 0.067)};
inline const Dynamic textSecondary{rgbF(0.788, 0.796, 0.812), rgbF(0.235, 0.255, 0.286)};
inline const Dynamic textMuted{rgbF(0.690, 0.702, 0.722), rgbF(0.330, 0.345, 0.370)};
// Light value a shade darker and dark value a shade lighter than the first design's, so that
// they read at 4.5:1 on the panel and the card as a screen of one pixel per point draws them.
inline const Dynamic textFaint{rgbF(0.580, 0.593, 0.620), rgbF(0.400, 0.415, 0.443)};

inline const QColor accentIndigo = rgbF(0.369, 0.416, 0.824);
inline const QColor statusGreen = rgbF(0.153, 0.651, 0.267);
inline const QColor statusOrange = rgbF(0.85, 0.50, 0.10);
inline const QColor statusRed = rgbF(0.86, 0.24, 0.24);
inline const QColor accentViolet = rgbF(0.66, 0.55, 1.00);
// The weekly ring of the one-tool label; the same violet.
inline const QColor weekViolet = accentViolet;

// The desktop's own red, orange and blue, as the percent ring uses them.
inline const QColor systemRed(255, 59, 48);
inline const QColor systemOrange(255, 149, 0);
inline const QColor systemBlue(0, 122, 255);

// The contrast of two opaque colours as the web's accessibility guidelines define it: from 1
// (the same) to 21 (black on white). Text wants 4.5, large text and symbols 3.
double contrast(const QColor& a, const QColor& b);
// `ink` darkened (on a light ground) or lightened (on a dark one) just enough to read on
// `ground` at `ratio`, its hue kept; unchanged where it already reads.
QColor readableOn(const QColor& ink, const QColor& ground, double ratio = 4.5);
// The hardest grounds text sits on in each look (a card's tint in light, a raised control in
// dark): a text colour that reads on these reads on every ground of its look.
inline const Dynamic hardestGround{QColor(60, 60, 63), QColor(230, 230, 232)};
// `ink` as text: readable on every ground of either look.
Dynamic readableText(const QColor& ink);
// A text faded with what it stands in (numbers that may be out of date): `ink` seen through
// `opacity` (0…1) on `ground`, but no fainter than reads at 4.5:1 there, since it still informs.
QColor fadedText(const QColor& ink, const QColor& ground, double opacity);

// The vivid colour of a tool's rings in the tray label; an unknown id gets its accent colour.
QColor toolRingColor(const QString& toolId);
// The softer colour of a tool in the panel; an unknown id (ids compare exactly) gets
// `accentIndigo`.
QColor toolAccentColor(const QString& toolId);

// Red from 90 %, orange from 70 %, blue below; a share that is not a number is blue.
QColor usageColor(double percent);

}  // namespace KitColors
