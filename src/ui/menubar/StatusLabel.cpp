#include "ui/menubar/StatusLabel.h"

#include "model/LimitBar.h"
#include "store/UsageStore.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont labelFont(int height) {
    QFont font;
    font.setPixelSize(qMax(6, height * 11 / 20));
    font.setBold(true);
    return font;
}

}  // namespace

StatusLabel::StatusLabel(UsageStore& store, QObject* parent) : QObject(parent), store_(store) {
    connect(&store_, &UsageStore::changed, this, &StatusLabel::needsDisplay);
}

QString StatusLabel::text() const {
    const QList<UsageStore::MenuItem> items = store_.menuBarItems();
    if (items.isEmpty()) {
        return QStringLiteral("AI");
    }
    QStringList parts;
    for (const UsageStore::MenuItem& item : items) {
        parts.append(LimitBar::percentText(item.percent, store_.showsLeft()));
    }
    return parts.join(QLatin1Char(' '));
}

int StatusLabel::fittingWidth(int height) const {
    const QFontMetrics metrics(labelFont(height));
    return qMax(height, metrics.horizontalAdvance(text()) + height / 4);
}

QImage StatusLabel::render(int height) const {
    QImage image(fittingWidth(height), height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QFont font = labelFont(height);
    const QFontMetricsF metrics(font);
    const QString label = text();
    QPainterPath path;
    const QPointF origin((image.width() - metrics.horizontalAdvance(label)) / 2,
                         (image.height() + metrics.ascent() - metrics.descent()) / 2);
    path.addText(origin, font, label);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 160), qMax(1.0, height / 12.0), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.fillPath(path, Qt::white);
    return image;
}
