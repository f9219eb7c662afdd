/*
 * Draws a tool's icon and keeps every live icon in step with one shared favicon cache. Icons enter
 * themselves in a static registry when made and leave it when destroyed; the cache's signal
 * redraws all those registered. Each paint looks the picture up afresh, so an icon stores no image
 * that could go stale.
 */
#include "ui/kit/ToolIcon.h"

#include "services/IconCache.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ToolImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>

#include <cmath>

namespace {

// The registered cache and every icon on screen, which redraw when it publishes.
struct IconSource {
    // Becomes null by itself when the cache is destroyed, after which lookups find no favicon.
    QPointer<const IconCache> cache;
    QMetaObject::Connection link;
    QSet<ToolIcon*> icons;

    void redrawAll() const {
        for (ToolIcon* icon : icons) {
            icon->update();
        }
    }
};

IconSource& iconSource() {
    static IconSource source;
    return source;
}

}  // namespace

ToolIcon::ToolIcon(const ToolInfo& tool, double size, QWidget* parent)
    : QWidget(parent), tool_(tool), size_(size) {
    // Rounded up to whole pixels, at least 1, while `size_` keeps the exact value: at 17.5 the
    // widget is 18 wide and the picture is centred in it.
    const int side = int(std::ceil(std::max(1.0, size)));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    iconSource().icons.insert(this);
}

ToolIcon::~ToolIcon() {
    // The registry holds plain pointers, so an icon left in it would be updated after its
    // destruction.
    iconSource().icons.remove(this);
}

QSize ToolIcon::sizeHint() const {
    const int side = int(std::ceil(std::max(1.0, size_)));
    return QSize(side, side);
}

void ToolIcon::useIconCache(const IconCache* cache) {
    IconSource& source = iconSource();
    // Drops the link to the previous cache, which would otherwise go on triggering redraws.
    QObject::disconnect(source.link);
    source.cache = cache;
    if (cache != nullptr) {
        source.link =
            QObject::connect(cache, &IconCache::imagesChanged, [&source] { source.redrawAll(); });
    }
    source.redrawAll();
}

QImage ToolIcon::cachedIcon(const QString& toolId) {
    const IconCache* cache = iconSource().cache;
    return cache != nullptr ? cache->images().value(toolId) : QImage();
}

// Must test in the same order as `paint`, or it would report a picture other than the one drawn.
ToolIcon::Source ToolIcon::source(const ToolInfo& tool) {
    if (ToolImages::toolImage(tool.id)) {
        return Source::toolImage;
    }
    if (!cachedIcon(tool.id).isNull()) {
        return Source::cachedIcon;
    }
    return Source::tile;
}

void ToolIcon::paint(QPainter& painter, const ToolInfo& tool, const QRectF& square) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = square.width() * 0.26;
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    std::optional<QImage> image = ToolImages::toolImage(tool.id);
    if (!image) {
        if (QImage cached = cachedIcon(tool.id); !cached.isNull()) {
            image = cached;
        }
    }
    if (image) {
        painter.setClipPath(shape);
        // White shows behind the transparent parts of an image.
        painter.fillPath(shape, Qt::white);
        // Scaled to fill the square, what overflows cropped.
        const QSizeF filled =
            QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 32 × 16 image in a square of 20 becomes 40 × 20; centred, it loses 10 on each side to
        // the clip.
        QRectF target(QPointF(), filled);
        target.moveCenter(square.center());
        painter.drawImage(target, *image);
        painter.setClipping(false);
        painter.setPen(QPen(QColor(0, 0, 0, 15), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a unit inwards, the outline, 1 wide, stays inside the square.
        const QRectF inner = square.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inner, radius - 0.5, radius - 0.5);
    } else {
        const QColor base = QColor::fromRgbF(float(tool.color.red), float(tool.color.green),
                                             float(tool.color.blue));
        QLinearGradient gradient(square.topLeft(), square.bottomLeft());
        gradient.setColorAt(0, base.lighter(125));
        gradient.setColorAt(1, base.darker(115));
        painter.fillPath(shape, gradient);
        // Leaves 46% for the symbol: 18.4 in a square of 40.
        const double inset = square.width() * 0.27;
        Symbols::draw(painter, tool.symbol, square.adjusted(inset, inset, -inset, -inset),
                      Qt::white);
    }
    painter.restore();
}

void ToolIcon::setGreyed(bool greyed) {
    if (greyed_ != greyed) {
        greyed_ = greyed;
        update();
    }
}

void ToolIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRectF square(0, 0, size_, size_);
    square.moveCenter(QRectF(rect()).center());
    if (!greyed_) {
        paint(painter, tool_, square);
        return;
    }
    // Saturation 0: drawn once in colour, then turned grey by its lightness.
    const qreal ratio = devicePixelRatioF();
    QImage colour(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    colour.setDevicePixelRatio(ratio);
    colour.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixels are rewritten.
        QPainter inner(&colour);
        paint(inner, tool_, square);
    }
    for (int y = 0; y < colour.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(colour.scanLine(y));
        for (int x = 0; x < colour.width(); ++x) {
            // The pixels are premultiplied, so their grey is too, and no channel may exceed alpha.
            // Half-transparent red (128, 0, 0, alpha 128) gives 11 × 128 / 32 = 44.
            const int grey = qGray(line[x]);
            const int alpha = qAlpha(line[x]);
            line[x] =
                qRgba(std::min(grey, alpha), std::min(grey, alpha), std::min(grey, alpha), alpha);
        }
    }
    painter.drawImage(QPointF(0, 0), colour);
}
