#include "ui/panel/UpdatePill.h"

#include "services/UpdateStatus.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ToolTipText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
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
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // As wide as the version needs while the header has room; a version too long for it ends
    // in "…" (the tooltip holds all of it).
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&updater_, &UpdateStatus::changed, this, &UpdatePill::follow);
    connect(this, &QAbstractButton::clicked, this, [this] { updater_.installOrCheck(); });
    follow();
}

void UpdatePill::follow() {
    version_ = updater_.availableVersion();
    const QString help =
        QStringLiteral("Meterwick ") + version_ +
        (updater_.readyToInstall() ? QStringLiteral(" is ready — click to update")
                                   : QStringLiteral(" is available — click to update"));
    // The version comes from the update feed: never let it render as markup.
    setToolTip(toolTipText(help));
    setAccessibleName(help);
    setVisible(!version_.isEmpty());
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
    const QRectF shape(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setOpacity(hover_ ? 0.85 : 1);
    painter.fillPath(capsule, KitColors::systemBlue);
    painter.setOpacity(1);
    const QFontMetricsF metrics(pillFont());
    const double icon = metrics.height() * 0.9;
    Symbols::draw(painter, QStringLiteral("arrow.down.circle.fill"),
                  QRectF(kPadX, (height() - icon) / 2, icon, icon), Qt::white);
    painter.setFont(pillFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(kPadX + icon + kSpacing, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownLabel());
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
