/*
 * Draws a faint ring with a stronger arc that turns once every 900 ms. An endlessly looping
 * animation writes angle_ and asks for a repaint; showEvent starts it and hideEvent stops it.
 */
#include "ui/settings/BusyIndicator.h"

#include "ui/settings/SettingsColors.h"

#include <QPainter>
#include <QVariantAnimation>

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent), turn_(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("In progress"));
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(900);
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

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.25), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(SettingsColors::secondary(*this), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock, so the minus
    // sign makes this one turn clockwise. At an angle_ of 90 it starts at -1440, the bottom of the
    // ring, and spans 100 degrees.
    painter.drawArc(ring, int(-angle_ * 16), 100 * 16);
}
