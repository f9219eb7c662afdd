/*
 * Lays out the title, the status dot, the update pill and two icon buttons, and turns the refresh
 * symbol while a refresh runs. Two animations share one angle: an endless spin, and a short
 * settling back to upright. `followSpin` alone starts and stops them, from the refreshing flag and
 * the visibility, so whatever changes either of these has to call it.
 */
#include "ui/panel/PanelHeader.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/Motion.h"
#include "ui/kit/PanelIconButton.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/PanelTexts.h"
#include "ui/panel/UpdatePill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Gives a widget without any text of its own the same words for the pointer and for screen
// readers.
void name(QWidget& widget, const QString& help) {
    widget.setToolTip(help);
    widget.setAccessibleName(help);
}

}  // namespace

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(6, 6);
}

void StatusDot::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
    }
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(rect()));
}

PanelHeader::PanelHeader(UpdateStatus& updater, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 10);
    layout->setSpacing(8);
    auto* title = new PanelLabel(14, KitFont::Weight::semibold, KitColors::textPrimary, this);
    title->setFont(KitFont::font(14, KitFont::Weight::semibold, -0.3));
    title->display(QStringLiteral("Meterwick"));
    // The name stays whole; a long version in the update pill gives way instead.
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(title);
    dot_ = new StatusDot(this);
    layout->addWidget(dot_);
    layout->addStretch(1);
    pill_ = new UpdatePill(updater, this);
    layout->addWidget(pill_);
    refresh_ = new PanelIconButton(QStringLiteral("arrow.clockwise"), this);
    name(*refresh_, QStringLiteral("Refresh"));
    layout->addWidget(refresh_);
    settings_ = new PanelIconButton(QStringLiteral("gearshape"), this);
    name(*settings_, QStringLiteral("Settings"));
    layout->addWidget(settings_);
    connect(refresh_, &QAbstractButton::clicked, this, &PanelHeader::refreshClicked);
    connect(settings_, &QAbstractButton::clicked, this, &PanelHeader::settingsClicked);

    // A full turn every 0.8 s while refreshing; back to upright with the default curve after.
    spin_ = Motion::animation(this, 0, 360, 800, QEasingCurve(QEasingCurve::Linear));
    // -1 loops until `stop` is called, which `followSpin` does when the refresh ends or the header
    // is hidden.
    spin_->setLoopCount(-1);
    settle_ = Motion::animation(this, 0, 0, Motion::kDefaultMs, Motion::defaultCurve());
    // Both animations write the same angle, so they must not run together; `followSpin` stops one
    // before it starts the other.
    for (QVariantAnimation* animation : {spin_, settle_}) {
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            refresh_->setSymbolRotation(angle_);
        });
    }
    setConnected(true);
}

void PanelHeader::setConnected(bool allConnected) {
    dot_->setColor(allConnected ? KitColors::statusGreen : KitColors::statusOrange);
    name(*dot_, PanelTexts::connectionHelp(allConnected));
}

void PanelHeader::setRefreshing(bool refreshing) {
    if (refreshing != refreshing_) {
        refreshing_ = refreshing;
        followSpin();
    }
}

void PanelHeader::followSpin() {
    // A refresh that begins while the header is hidden is only remembered; `showEvent` starts its
    // spin.
    const bool spin = refreshing_ && isVisible();
    if (spin) {
        settle_->stop();
        if (spin_->state() != QAbstractAnimation::Running) {
            spin_->start();
        }
        return;
    }
    spin_->stop();
    // Nobody sees a hidden header settle, so the symbol is set upright at once. An angle of 0
    // needs no settling either.
    if (!isVisible() || angle_ == 0) {
        settle_->stop();
        angle_ = 0;
        refresh_->setSymbolRotation(0);
        return;
    }
    // The symbol turns back the way it came: stopped at 270 it runs from 270 down to 0. A spin
    // caught at exactly 360 is already upright, and the remainder makes that 0 instead of a full
    // turn back.
    settle_->setStartValue(std::fmod(angle_, 360.0));
    settle_->setEndValue(0.0);
    settle_->start();
}

void PanelHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followSpin();
}

void PanelHeader::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    followSpin();
}
