/*
 * Paints a ring whose arc follows an endless animation: each value it emits is stored as the angle
 * and requests a repaint, which reads it back. Show and hide events start and stop the animation,
 * so a hidden indicator causes no repaints.
 */
#include "ui/kit/BusyIndicator.h"

#include <QPainter>
#include <QVariantAnimation>

BusyIndicator::BusyIndicator(QWidget* parent, int side)
    : QWidget(parent), side_(side), turn_(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("In progress"));
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(900);
    // A loop count of -1 repeats until stopped.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    turn_->start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    turn_->stop();
}

bool BusyIndicator::turning() const {
    return turn_->state() == QAbstractAnimation::Running;
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = side_ >= 14 ? 2 : 1.5;
    // Inset by a full line width, the stroke, centred on the ring, is not clipped at the widget's
    // edge.
    const QRectF ring = QRectF(rect()).adjusted(line, line, -line, -line);
    const QColor ink = palette().color(QPalette::PlaceholderText);
    QColor track = ink;
    track.setAlphaF(track.alphaF() * 0.25f);
    painter.setPen(QPen(track, line));
    painter.drawEllipse(ring);
    painter.setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise when positive, so the minus turns it
    // clockwise: 90 degrees gives -1440. The arc spans 100 degrees.
    painter.drawArc(ring, int(-angle_ * 16), 100 * 16);
}
