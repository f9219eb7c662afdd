/*
 * Paints card backgrounds, borders, shadows and ring glows, keeping the costly part, the blur, in
 * cached images. A source function draws a black shape in device pixels, and `blurAndTint` then
 * softens its alpha and replaces its colour. `paintShadow` cuts such an image into nine parts to
 * fit a rectangle of another size, while `paintRingGlow` draws its image whole. Each painter
 * repeats the margin formula of its source function, so the two must change together. The caches
 * and the counter are statics without a lock, so painting has to stay on one thread.
 */
#include "ui/kit/PanelCard.h"

#include "ui/kit/KitColors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <vector>

namespace PanelCard {

namespace {

// Counts the images of both source functions, shadows and ring glows alike.
int made = 0;

// Three passes of a box blur on the alpha channel come close to a Gaussian; the result is
// `color` (its alpha included) wherever the shape's blurred alpha reaches.
void blurAndTint(QImage& image, int radius, const QColor& color) {
    const int w = image.width();
    const int h = image.height();
    // Only alpha is kept, because the shape's own colour is replaced at the end. Reading pixels as
    // `QRgb` requires a 32-bit image, which both callers create.
    std::vector<int> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            alpha[size_t(y) * w + x] = qAlpha(line[x]);
        }
    }
    std::vector<int> tmp(alpha.size());
    const int span = 2 * radius + 1;
    // A radius of 0 skips the blur, but the tint below still applies.
    for (int pass = 0; pass < (radius > 0 ? 3 : 0); ++pass) {
        for (int y = 0; y < h; ++y) {
            // The running sum starts as the window around pixel 0, with the edge pixel repeated
            // beyond the border. Each step then adds the pixel entering and subtracts the one
            // leaving, so the cost does not grow with the radius. With radius 1, the row 0 0 255 0
            // 0 becomes 0 85 85 85 0.
            int sum = 0;
            for (int x = -radius; x <= radius; ++x) {
                sum += alpha[size_t(y) * w + std::clamp(x, 0, w - 1)];
            }
            for (int x = 0; x < w; ++x) {
                tmp[size_t(y) * w + x] = sum / span;
                sum += alpha[size_t(y) * w + std::min(x + radius + 1, w - 1)];
                sum -= alpha[size_t(y) * w + std::max(x - radius, 0)];
            }
        }
        // The same blur down the columns, from `tmp` back into `alpha`, so each pass finds its
        // input where the previous one left it.
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y) {
                sum += tmp[size_t(std::clamp(y, 0, h - 1)) * w + x];
            }
            for (int y = 0; y < h; ++y) {
                alpha[size_t(y) * w + x] = sum / span;
                sum += tmp[size_t(std::min(y + radius + 1, h - 1)) * w + x];
                sum -= tmp[size_t(std::max(y - radius, 0)) * w + x];
            }
        }
    }
    const double opacity = color.alphaF();
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double a = alpha[size_t(y) * w + x] / 255.0 * opacity;
            // Premultiplied.
            line[x] = qRgba(int(std::lround(color.red() * a)), int(std::lround(color.green() * a)),
                            int(std::lround(color.blue() * a)), int(std::lround(255 * a)));
        }
    }
}

// A small cache of drawn sources by shape and colour; each distinct one is made once.
template <typename Key>
QImage cached(QList<QPair<Key, QImage>>& cache, const Key& key,
              const std::function<QImage()>& make) {
    // A linear search is enough for so few entries, and the returned `QImage` shares its pixels
    // with the cached one.
    for (const auto& entry : cache) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    QImage source = make();
    // Drops the entry added longest ago, however recently it was used, and so holds at most 33. A
    // dropped shape is drawn again when next asked for.
    if (cache.size() > 32) {
        cache.removeFirst();
    }
    cache.append({key, source});
    return source;
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    // Limits the radius to half the shorter side: 20 on a 30 × 10 rectangle becomes 5. The sides
    // must not be negative, since `std::clamp` needs an upper bound of at least 0.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

}  // namespace

QImage shadowSource(double radius, double blur, const QColor& color, double dpr) {
    const double r = std::max(0.0, radius) * dpr;
    const double b = std::max(0.0, blur) * dpr;
    // With radius 8, blur 3 and ratio 1 the margin is 6 and the side 2 × (8 + 6) + 1 = 29. The
    // blur's half-width is then 2, and three passes reach 6 pixels, just filling the margin. The
    // extra 1 is the middle pixel that `paintShadow` stretches.
    const int margin = int(std::ceil(2 * b));
    const int side = 2 * (int(std::ceil(r)) + margin) + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before `blurAndTint` works on the pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(
            roundedPath(QRectF(margin, margin, side - 2 * margin, side - 2 * margin), r),
            Qt::black);
    }
    // A Gaussian of sigma ≈ blur / 2; three box passes of this half-width approximate it.
    blurAndTint(image, int(std::lround(b / 2)), color);
    ++made;
    return image;
}

QImage ringGlowSource(double diameter, double lineWidth, double blur, const QColor& color,
                      double dpr) {
    const double d = std::max(0.0, diameter) * dpr;
    const double line = std::max(0.0, lineWidth) * dpr;
    const double b = std::max(0.0, blur) * dpr;
    const int margin = int(std::ceil(2 * b));
    const int side = int(std::ceil(d)) + 2 * margin;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, line));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving the path in by half the line puts the stroke's
        // outer edge on the circle of the given diameter.
        painter.drawEllipse(
            QRectF(margin, margin, d, d).adjusted(line / 2, line / 2, -line / 2, -line / 2));
    }
    blurAndTint(image, int(std::lround(b / 2)), color);
    ++made;
    return image;
}

int shadowSourcesMade() {
    return made;
}

void paintShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                 double blur, QPointF offset) {
    if (rect.isEmpty() || color.alpha() == 0) {
        return;
    }
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    struct Key {
        int radius, blur;
        QRgb color;
        int dpr;
        bool operator==(const Key&) const = default;
    };
    // Lengths are keyed in quarter steps, so radii 8 and 8.1 both give 32 and share the source
    // made for whichever came first. The rectangle's size and the offset are left out because the
    // nine parts adapt to them.
    const Key key{int(std::lround(radius * 4)), int(std::lround(blur * 4)), color.rgba(),
                  int(std::lround(dpr * 4))};
    static QList<QPair<Key, QImage>> cache;
    const QImage source =
        cached<Key>(cache, key, [&] { return shadowSource(radius, blur, color, dpr); });
    // The source is a blurred rounded square: its corners are (ceil(r) + margin) device pixels,
    // its middle row and column stretch.
    const double corner = (source.width() - 1) / 2.0;  // device pixels
    const double c = corner / dpr;                     // logical
    const double margin = std::ceil(2 * blur * dpr) / dpr;
    const QRectF outer = rect.translated(offset).adjusted(-margin, -margin, margin, margin);
    // On a small rectangle the corners shrink to meet in the middle: an outer width of 22 with
    // corners of 14 gives 11 each. The middle part is then empty and is skipped below.
    const double cx = std::min(c, outer.width() / 2);
    const double cy = std::min(c, outer.height() / 2);
    const int s = source.width();
    const int k = int(corner);
    const double xs[] = {outer.left(), outer.left() + cx, outer.right() - cx, outer.right()};
    const double ys[] = {outer.top(), outer.top() + cy, outer.bottom() - cy, outer.bottom()};
    // The side is odd, so the middle is exactly one pixel: a side of 29 is cut at 0, 14, 15 and
    // 29.
    const int sx[] = {0, k, k + 1, s};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const QRectF from(QPointF(sx[col], sx[row]), QPointF(sx[col + 1], sx[row + 1]));
            if (target.width() > 0 && target.height() > 0) {
                painter.drawImage(target, source, from);
            }
        }
    }
    painter.restore();
}

void paintRingGlow(QPainter& painter, const QRectF& square, double lineWidth, const QColor& color,
                   double blur) {
    if (square.isEmpty() || color.alpha() == 0) {
        return;
    }
    // Made at the device's pixel ratio; a hovered ring's growth stretches it a little.
    const double scale =
        std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    struct Key {
        int diameter, line, blur;
        QRgb color;
        int scale;
        bool operator==(const Key&) const = default;
    };
    // Only the width enters the key and the source, so `square` must have equal sides.
    const Key key{int(std::lround(square.width() * 4)), int(std::lround(lineWidth * 4)),
                  int(std::lround(blur * 4)), color.rgba(), int(std::lround(scale * 4))};
    static QList<QPair<Key, QImage>> cache;
    const QImage source = cached<Key>(
        cache, key, [&] { return ringGlowSource(square.width(), lineWidth, blur, color, scale); });
    const double margin = std::ceil(2 * blur * scale) / scale;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square.adjusted(-margin, -margin, margin, margin), source);
    painter.restore();
}

void paintBehind(QPainter& painter, const QRectF& rect, double radius, bool darkLook, bool on) {
    if (!on) {
        return;
    }
    // The shadow comes first so that the fill covers the part of it beneath the card.
    paintShadow(painter, rect, radius, QColor(0, 0, 0, int(std::lround(0.05 * 255))), 3,
                QPointF(0, 1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(rect, radius), KitColors::cardBackground.resolve(darkLook));
    painter.restore();
}

void paintAbove(QPainter& painter, const QRectF& rect, double radius, bool darkLook, bool on) {
    if (!on) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = KitColors::cardBorder.resolve(darkLook);
    // This replaces the alpha of the resolved colour instead of multiplying it.
    border.setAlphaF(0.8f);
    // Inset by half the line so the stroke stays inside the card.
    painter.setPen(QPen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks with the inset, so for a card radius of 8 the line runs at 7.5 and its
    // outer edge follows the card's corner.
    painter.drawPath(roundedPath(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)));
    painter.restore();
}

}  // namespace PanelCard
