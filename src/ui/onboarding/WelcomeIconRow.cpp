#include "ui/onboarding/WelcomeIconRow.h"

#include "platform/Clock.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ToolIcon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr double kDrop = 30;
constexpr double kFloat = 3;
// Room around the icons for the lift, the growth and the shadows.
constexpr double kMarginX = 14;
constexpr double kMarginTop = 40;
constexpr double kMarginBottom = 18;

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

}  // namespace

WelcomeIconRow::WelcomeIconRow(Clock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), tools_(ToolInfo::all()) {
    setObjectName(QStringLiteral("welcomeIconRow"));
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    const qsizetype n = tools_.size();
    revealed_.fill(0, n);
    hoverAmount_.fill(0, n);
    bob_.fill(0, n);
    hoverAnimations_.fill(nullptr, n);
    setFixedSize(sizeHint());
    // The context is this row: leaving the step destroys it, which cancels what is left.
    clock_.callAfter(kRevealStepSeconds, this, [this] { reveal(1); });
}

WelcomeIconRow::~WelcomeIconRow() = default;

QSize WelcomeIconRow::sizeHint() const {
    const double n = tools_.size();
    return QSize(int(n * kIconSize - (n - 1) * kOverlap + 2 * kMarginX),
                 int(kIconSize + kMarginTop + kMarginBottom));
}

QRectF WelcomeIconRow::iconRect(int index) const {
    return QRectF(kMarginX + index * (kIconSize - kOverlap), kMarginTop, kIconSize, kIconSize);
}

void WelcomeIconRow::reveal(int next) {
    shown_ = next;
    const int index = next - 1;
    auto* drop =
        Motion::animation(this, 0, 1, Motion::springMs(0.5, 0.55), Motion::spring(0.5, 0.55));
    connect(drop, &QVariantAnimation::valueChanged, this, [this, index](const QVariant& v) {
        revealed_[index] = v.toDouble();
        update();
    });
    drop->start(QAbstractAnimation::DeleteWhenStopped);
    if (next < tools_.size()) {
        clock_.callAfter(kRevealStepSeconds, this, [this, next] { reveal(next + 1); });
        return;
    }
    clock_.callAfter(kFloatDelaySeconds, this, [this] {
        float_ = true;
        const QEasingCurve curve = Motion::easeInOut();
        for (int i = 0; i < tools_.size(); ++i) {
            // Out over 2.2 s and back over 2.2 s, for ever, each icon 0.15 s after its left
            // neighbour.
            auto* group = new QSequentialAnimationGroup(this);
            group->addPause(i * 150);
            auto* cycle = new QVariantAnimation(group);
            cycle->setStartValue(0.0);
            cycle->setEndValue(1.0);
            cycle->setDuration(4400);
            cycle->setLoopCount(-1);
            group->addAnimation(cycle);
            connect(cycle, &QVariantAnimation::valueChanged, this,
                    [this, i, curve](const QVariant& v) {
                        const double t = v.toDouble();
                        bob_[i] = curve.valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
                        update();
                    });
            group->start();
        }
        update();
    });
    update();
}

void WelcomeIconRow::setHovered(bool inside, const QString& toolId) {
    if (inside) {
        hovered_ = toolId;
    } else if (hovered_ == toolId) {
        hovered_.reset();
    } else {
        return;
    }
    for (int i = 0; i < tools_.size(); ++i) {
        const double target = hovered_ == tools_[i].id ? 1 : 0;
        if (hoverAnimations_[i]) {
            hoverAnimations_[i]->stop();
            hoverAnimations_[i]->deleteLater();
        }
        auto* animation = Motion::animation(this, hoverAmount_[i], target,
                                            Motion::springMs(0.3, 0.6), Motion::spring(0.3, 0.6));
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant& v) {
            hoverAmount_[i] = v.toDouble();
            update();
        });
        hoverAnimations_[i] = animation;
        animation->start();
    }
    update();
}

WelcomeIconRow::Pose WelcomeIconRow::pose(int index) const {
    const bool even = index % 2 == 0;
    Pose pose;
    if (hovered_ == tools_.value(index).id) {
        pose.scale = 1.18;
        pose.rotation = even ? -6 : 6;
        pose.lift = -8;
        pose.shadowOpacity = 0.25;
        pose.shadowRadius = 10;
        pose.shadowOffset = 6;
        pose.z = 1;
    } else if (float_) {
        pose.lift = even ? -kFloat : kFloat;
    }
    return pose;
}

std::optional<int> WelcomeIconRow::iconAt(QPointF point) const {
    // The hovered icon is drawn on top, so it keeps the pointer where icons overlap; otherwise
    // the later icon covers the earlier one.
    for (int i = 0; i < tools_.size(); ++i) {
        if (hovered_ == tools_[i].id && i < shown_ && iconRect(i).contains(point)) {
            return i;
        }
    }
    for (int i = int(tools_.size()) - 1; i >= 0; --i) {
        if (i < shown_ && iconRect(i).contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

void WelcomeIconRow::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<int> under = iconAt(event->position());
    const std::optional<QString> before = hovered_;
    const std::optional<QString> now =
        under ? std::optional<QString>(tools_[*under].id) : std::nullopt;
    if (now == before) {
        return;
    }
    // As a pointer crossing onto a neighbour reports it: the new icon first, then the old.
    if (now) {
        setHovered(true, *now);
    }
    if (before) {
        setHovered(false, *before);
    }
}

void WelcomeIconRow::leaveEvent(QEvent*) {
    if (hovered_) {
        setHovered(false, *hovered_);
    }
}

void WelcomeIconRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QList<int> order;
    for (int i = 0; i < tools_.size(); ++i) {
        order.append(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return hoverAmount_[a] < hoverAmount_[b]; });
    for (const int i : order) {
        if (revealed_[i] <= 0) {
            continue;
        }
        const bool even = i % 2 == 0;
        const double h = hoverAmount_[i];
        const double floatLift = float_ ? (even ? -kFloat : kFloat) * bob_[i] : 0;
        const double lift = mix(floatLift, -8, h) - kDrop * (1 - revealed_[i]);
        const double scale = mix(1, 1.18, h);
        const double rotation = (even ? -6 : 6) * h;
        const QRectF square = iconRect(i);
        painter.save();
        painter.setOpacity(std::clamp(revealed_[i], 0.0, 1.0));
        painter.translate(square.center() + QPointF(0, lift));
        painter.rotate(rotation);
        painter.scale(scale, scale);
        const QRectF local(-kIconSize / 2, -kIconSize / 2, kIconSize, kIconSize);
        // A soft shadow from a few widening, fading outlines below the icon.
        const double radius = mix(4, 10, h);
        const double offset = mix(2, 6, h);
        const double opacity = mix(0.12, 0.25, h);
        painter.setPen(Qt::NoPen);
        constexpr int kLayers = 5;
        for (int layer = kLayers; layer >= 1; --layer) {
            const double grow = radius * layer / kLayers;
            QPainterPath shadow;
            shadow.addRoundedRect(
                local.adjusted(-grow / 2, -grow / 2 + offset, grow / 2, grow / 2 + offset),
                0.26 * kIconSize + grow / 2, 0.26 * kIconSize + grow / 2);
            painter.setBrush(QColor(0, 0, 0, int(255 * opacity / kLayers)));
            painter.drawPath(shadow);
        }
        ToolIcon::paint(painter, tools_[i], local);
        painter.restore();
    }
}
