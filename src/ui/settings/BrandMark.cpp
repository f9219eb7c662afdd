/*
 * Draws the mark from two animated values: the widths of the bars' fills and the hover lift.
 * showEvent resets the widths and starts a single-shot timer that ends in setFill(1); a pointer
 * entry empties the bars and refills them shortly after. setFill and setHover stop the running
 * animation and start another from the present values, so interrupted motion goes on without a
 * jump. The animations' callbacks write widths_ and lift_ and ask for a repaint, and paintEvent
 * reads them.
 */
#include "ui/settings/BrandMark.h"

#include "ui/kit/BrandArt.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/Motion.h"
#include "ui/kit/PanelCard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kFillResponse = 0.7;
constexpr double kFillDamping = 0.65;
constexpr int kStaggerMs = 90;
constexpr int kAppearMs = 300;
constexpr int kRefillMs = 120;
constexpr double kHoverResponse = 0.35;
constexpr double kHoverDamping = 0.6;

// Screen readers see the mark as invisible, so they pass over it.
class HiddenMark : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

// Returning null for other classes lets Qt go on to its remaining factories.
QAccessibleInterface* hiddenMarkFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("BrandMark") && object != nullptr && object->isWidgetType()) {
        return new HiddenMark(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    return nullptr;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

}  // namespace

const QList<BrandMark::Bar>& BrandMark::bars() {
    return BrandArt::bars();
}

BrandMark::BrandMark(double size, QWidget* parent)
    : QWidget(parent), size_(size), appear_(new QTimer(this)) {
    // The static initialiser runs once, with the first mark built, however many follow.
    static const bool installed = [] {
        QAccessible::installFactory(hiddenMarkFactory);
        return true;
    }();
    Q_UNUSED(installed);
    for (double& width : widths_) {
        width = 0.11 * size_;
    }
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    appear_->setSingleShot(true);
    connect(appear_, &QTimer::timeout, this, [this] { setFill(1); });
}

int BrandMark::margin() const {
    // The hovered shadow (radius 0.25 s, 0.06 s down) and the turned, grown corners.
    return int(std::ceil(0.32 * size_));
}

QSize BrandMark::sizeHint() const {
    // For a size of 64 the margin is 20.48 rounded up to 21, so the widget is 106 on each side.
    const int side = int(std::ceil(size_)) + 2 * margin();
    return QSize(side, side);
}

double BrandMark::barWidth(int index) const {
    return index >= 0 && index < 3 ? widths_[index] : 0;
}

void BrandMark::setFill(double fill) {
    fill_ = fill;
    // The old group must stop before the new one starts, or both would write the same widths_.
    if (fillAnimation_ != nullptr) {
        fillAnimation_->stop();
        fillAnimation_->deleteLater();
    }
    fillAnimation_ = new QParallelAnimationGroup(this);
    const double track = 0.62 * size_;
    const int ms = Motion::springMs(kFillResponse, kFillDamping);
    for (int i = 0; i < 3; ++i) {
        auto* sequence = new QSequentialAnimationGroup(fillAnimation_);
        // Bar 0 starts at once, bar 1 after 90 ms and bar 2 after 180 ms.
        sequence->addPause(kStaggerMs * i);
        // A target is never smaller than the dot. At size 100 a bar with a fraction of 0.5 aims
        // for 31 when filled, and for 11 instead of 0 when emptied.
        const double target = std::max(0.11 * size_, bars()[i].fraction * track * fill);
        QVariantAnimation* grow = Motion::animation(sequence, widths_[i], target, ms,
                                                    Motion::spring(kFillResponse, kFillDamping));
        connect(grow, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& value) {
            widths_[i] = value.toDouble();
            update();
        });
        sequence->addAnimation(grow);
    }
    fillAnimation_->start();
}

void BrandMark::setHover(bool hover) {
    hover_ = hover;
    if (hoverAnimation_ != nullptr) {
        hoverAnimation_->stop();
        hoverAnimation_->deleteLater();
    }
    hoverAnimation_ = Motion::animation(this, lift_, hover ? 1 : 0,
                                        Motion::springMs(kHoverResponse, kHoverDamping),
                                        Motion::spring(kHoverResponse, kHoverDamping));
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        lift_ = v.toDouble();
        update();
    });
    hoverAnimation_->start();
}

void BrandMark::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown anew, the mark starts from dots and fills again.
    appear_->stop();
    if (fillAnimation_ != nullptr) {
        // Stopped, so that it can't overwrite the widths reset below. The pointer stays set, and
        // the next setFill deletes the group.
        fillAnimation_->stop();
    }
    fill_ = 0;
    for (double& width : widths_) {
        width = 0.11 * size_;
    }
    appear_->start(kAppearMs);
}

void BrandMark::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A wait cut short still leaves the bars full.
    if (appear_->isActive()) {
        appear_->stop();
        fill_ = 1;
    }
}

void BrandMark::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHover(true);
    // The bars shrink for 120 ms; the refill then takes over from whatever widths they have
    // reached.
    setFill(0);
    // Each entry refills on its own; the last one leaves the bars full.
    QTimer::singleShot(kRefillMs, this, [this] { setFill(1); });
}

void BrandMark::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHover(false);
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size_;
    const QPointF centre = QRectF(rect()).center();
    // Painter transforms act on the drawing in reverse order: the tile is first moved so that its
    // middle is at the origin, then turned, scaled and placed at the widget's centre. Without the
    // last translate it would turn around its corner.
    painter.translate(centre);
    painter.scale(lerp(1, 1.06, lift_), lerp(1, 1.06, lift_));
    painter.rotate(lerp(0, -3, lift_));
    painter.translate(-s / 2, -s / 2);

    const bool light = !KitColors::isDark(palette());
    const QRectF tile(0, 0, s, s);
    const double radius = 0.225 * s;
    QColor shadow = KitColors::rgbF(0.369, 0.416, 0.824);
    shadow.setAlphaF(float(lerp(0.20, 0.45, lift_)));
    // Fully hovered, the shadow reaches 0.25 s plus the 0.06 s offset, 0.31 s in all, which fits
    // the 0.32 s margin.
    PanelCard::paintShadow(painter, tile, radius, shadow, lerp(0.12, 0.25, lift_) * s,
                           QPointF(0, 0.06 * s));

    BrandArt::paint(painter, tile, light, widths_);
}
