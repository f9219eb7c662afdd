#pragma once

#include "ui/kit/KitColors.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

// What a part of a window shows, as the user sees it: `area` (in `widget`'s coordinates, the
// whole widget when empty) drawn by its window, so that the grounds of the widget's parents and
// the effects on them (a fade, a dimmed tile) are in the picture. Drawn at three device pixels
// per point by default, where the stems of even small text cover whole pixels; at one or two,
// as a screen of that scale shows it, small text is a blend of its colour and the ground.
inline QImage shownImage(QWidget& widget, QRect area = {}, int ratio = 3) {
    if (area.isEmpty()) {
        area = widget.rect();
    }
    QWidget* window = widget.window();
    const QRect inWindow(widget.mapTo(window, area.topLeft()), area.size());
    QImage image(area.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(window->palette().color(QPalette::Window));
    window->render(&image, QPoint(), QRegion(inWindow));
    return image;
}

// The text and the ground of a picture of one text: the ground is its commonest colour and the
// text its pixel that stands out most from it. A glyph's stems cover whole pixels, so this is
// the text's own colour as drawn, after every opacity on the way; antialiased edges lie between.
struct ShownColours {
    QColor ink;
    QColor ground;
    double contrast() const { return KitColors::contrast(ink, ground); }
};

inline ShownColours shownColours(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    ShownColours shown{QColor::fromRgb(ground), QColor::fromRgb(ground)};
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double contrast = KitColors::contrast(QColor::fromRgb(it.key()), shown.ground);
        if (contrast > best) {
            best = contrast;
            shown.ink = QColor::fromRgb(it.key());
        }
    }
    return shown;
}

inline double shownContrast(const QImage& image) {
    return shownColours(image).contrast();
}
