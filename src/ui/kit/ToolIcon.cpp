#include "ui/kit/ToolIcon.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/ToolImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ToolIcon::ToolIcon(const ToolInfo& tool, double size, QWidget* parent)
    : QWidget(parent), tool_(tool), size_(size) {
    const int side = int(std::ceil(std::max(1.0, size)));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize ToolIcon::sizeHint() const {
    const int side = int(std::ceil(std::max(1.0, size_)));
    return QSize(side, side);
}

void ToolIcon::paint(QPainter& painter, const ToolInfo& tool, const QRectF& square) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = square.width() * 0.225;
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    if (const std::optional<QImage> image = ToolImages::toolImage(tool.id)) {
        painter.setClipPath(shape);
        painter.drawImage(square, *image);
    } else {
        const QColor base = QColor::fromRgbF(float(tool.color.red), float(tool.color.green),
                                             float(tool.color.blue));
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0, base.lighter(125));
        gradient.setColorAt(1, base.darker(115));
        painter.fillPath(shape, gradient);
        const double inset = square.width() * 0.22;
        Symbols::draw(painter, tool.symbol, square.adjusted(inset, inset, -inset, -inset),
                      Qt::white);
    }
    painter.restore();
}

void ToolIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRectF square(0, 0, size_, size_);
    square.moveCenter(QRectF(rect()).center());
    paint(painter, tool_, square);
}
