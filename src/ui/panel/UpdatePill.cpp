#include "ui/panel/UpdatePill.h"

#include "services/UpdateStatus.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ReturnClicks.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ToolTipText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kPadX = 9;
constexpr double kPadY = 4;
constexpr double kSpacing = 4;

QFont pillFont() {
    return KitFont::font(11.5, KitFont::Weight::semibold);
}

}  // namespace

UpdatePill::UpdatePill(UpdateStatus& updater, QWidget* parent)
    : QAbstractButton(parent), updater_(updater) {
    // The keyboard's only: a click leaves no mark behind.
    setFocusPolicy(Qt::TabFocus);
    ReturnClicks::install(*this);
    setCursor(Qt::PointingHandCursor);
    // As wide as the version needs while the header has room; a version too long for it ends
    // in "…" (the tooltip holds all of it).
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    transition_ = Motion::animation(this, 0, 1, Motion::kDefaultMs, Motion::defaultCurve());
    connect(transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        presence_ = v.toDouble();
        update();
    });
    connect(transition_, &QVariantAnimation::finished, this, [this] {
        // Gone: the pill leaves the header only now, so that it shrinks where it stood.
        if (presence_ == 0) {
            setVisible(false);
        }
    });
    connect(&updater_, &UpdateStatus::changed, this, &UpdatePill::follow);
    connect(this, &QAbstractButton::clicked, this, [this] { updater_.installOrCheck(); });
    // No known update: no pill, and no room taken.
    setVisible(false);
    follow();
}

void UpdatePill::follow() {
    const QString version = updater_.availableVersion();
    const bool known = !version.isEmpty();
    // While it leaves, the pill keeps the version it showed.
    if (known) {
        version_ = version;
    }
    if (known != known_) {
        known_ = known;
        transition_->stop();
        transition_->setStartValue(presence_);
        transition_->setEndValue(known ? 1.0 : 0.0);
        if (known) {
            setVisible(true);
        }
        if (isVisible()) {
            transition_->start();
        } else {
            // Not on screen (the panel is closed): nothing to watch come or go.
            presence_ = known ? 1 : 0;
            setVisible(known);
        }
    }
    if (known) {
        const QString help =
            QStringLiteral("Meterwick ") + version_ +
            (updater_.readyToInstall() ? QStringLiteral(" is ready — click to update")
                                       : QStringLiteral(" is available — click to update"));
        // The version comes from the update feed: never let it render as markup.
        setPlainToolTip(*this, help);
        setAccessibleName(help);
    }
    updateGeometry();
    update();
}

QString UpdatePill::label() const {
    return QStringLiteral("Update ") + version_;
}

QSize UpdatePill::sizeHint() const {
    const QFontMetricsF metrics(pillFont());
    const double icon = metrics.height() * 0.9;
    return {int(std::ceil(kPadX + icon + kSpacing + metrics.horizontalAdvance(label()) + kPadX)),
            int(std::ceil(metrics.height() + 2 * kPadY))};
}

QSize UpdatePill::minimumSizeHint() const {
    const QFontMetricsF metrics(pillFont());
    const double icon = metrics.height() * 0.9;
    const double least =
        kPadX + icon + kSpacing + metrics.horizontalAdvance(QStringLiteral("Update …")) + kPadX;
    const QSize natural = sizeHint();
    return {std::min(natural.width(), int(std::ceil(least))), natural.height()};
}

QString UpdatePill::shownLabel() const {
    const QFontMetricsF metrics(pillFont());
    const double icon = metrics.height() * 0.9;
    return metrics.elidedText(label(), Qt::ElideRight, width() - kPadX - icon - kSpacing - kPadX);
}

void UpdatePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Grows from almost nothing about its centre, fading in, and goes the same way.
    const double scale = std::max(0.00001, presence_);
    painter.translate(QRectF(rect()).center());
    painter.scale(scale, scale);
    painter.translate(-QRectF(rect()).center());
    painter.setOpacity(presence_);
    const QRectF shape(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setOpacity(hover_ ? 0.85 : 1);
    // The desktop's accent, which white text reads on.
    painter.fillPath(capsule, palette().color(QPalette::Highlight));
    painter.setOpacity(1);
    const QFontMetricsF metrics(pillFont());
    const double icon = metrics.height() * 0.9;
    Symbols::draw(painter, QStringLiteral("arrow.down.circle.fill"),
                  QRectF(kPadX, (height() - icon) / 2, icon, icon), Qt::white);
    painter.setFont(pillFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(kPadX + icon + kSpacing, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownLabel());
    // The focus mark on a capsule filled with the highlight: a light ring inside its edge, as
    // the filled buttons have.
    if (hasFocus()) {
        const QRectF ring = shape.adjusted(2.5, 2.5, -2.5, -2.5);
        QColor light(Qt::white);
        light.setAlphaF(0.9f);
        painter.setPen(QPen(light, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

void UpdatePill::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hover_ = true;
    update();
}

void UpdatePill::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_ = false;
    update();
}
