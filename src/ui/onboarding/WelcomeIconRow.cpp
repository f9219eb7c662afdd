/*
 * Paints a row of overlapping tool icons that drop in one after another, then bob gently, and grow
 * and tilt under the pointer. Timed calls to reveal start the drops, and the last one switches the
 * bobbing on after a delay. Animations and the bob timer only write per-icon amounts into lists
 * indexed like the tools; paintEvent combines these amounts into positions and looks. Showing and
 * hiding the widget starts and stops the bob timer, while the time already bobbed is kept.
 */
#include "ui/onboarding/WelcomeIconRow.h"

#include "platform/Clock.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ToolIcon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// How far above its place an icon starts its drop, and how far the bobbing carries it from there.
constexpr double kDrop = 30;
constexpr double kFloat = 3;
// Room around the icons for the lift, the growth and the shadows.
constexpr double kMarginX = 14;
constexpr double kMarginTop = 40;
constexpr double kMarginBottom = 18;
// Room around a resting icon's picture for its shadow (radius 4, 2 down).
constexpr double kShadowRoom = 8;

// The value t is not limited to 0..1, so an overshooting spring carries past b: mix(4, 10, 1.1) is
// 10.6.
double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// The icon centred on the painter's origin with its shadow, `h` of the way to its hovered look.
void paintIcon(QPainter& painter, const ToolInfo& tool, double h) {
    constexpr double kSize = WelcomeIconRow::kIconSize;
    const QRectF local(-kSize / 2, -kSize / 2, kSize, kSize);
    // A soft shadow from a few widening, fading outlines below the icon.
    const double radius = mix(4, 10, h);
    const double offset = mix(2, 6, h);
    const double opacity = mix(0.12, 0.25, h);
    painter.setPen(Qt::NoPen);
    constexpr int kLayers = 5;
    for (int layer = kLayers; layer >= 1; --layer) {
        // At rest the radius is 4, so the outlines grow by 4, 3.2, 2.4, 1.6 and 0.8, half of it on
        // each side, and the corners widen by the same half to stay parallel. Each has alpha
        // int(255 * 0.12 / 5) = 6, and where all five overlap they add up to nearly the full 0.12.
        const double grow = radius * layer / kLayers;
        QPainterPath shadow;
        shadow.addRoundedRect(
            local.adjusted(-grow / 2, -grow / 2 + offset, grow / 2, grow / 2 + offset),
            0.26 * kSize + grow / 2, 0.26 * kSize + grow / 2);
        painter.setBrush(QColor(0, 0, 0, int(255 * opacity / kLayers)));
        painter.drawPath(shadow);
    }
    ToolIcon::paint(painter, tool, local);
}

}  // namespace

WelcomeIconRow::WelcomeIconRow(Clock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), tools_(ToolInfo::all()) {
    setObjectName(QStringLiteral("welcomeIconRow"));
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // These lists share the index of tools_ and must keep its length; the animations write into
    // them by index without a check.
    const qsizetype n = tools_.size();
    revealed_.fill(0, n);
    hoverAmount_.fill(0, n);
    bob_.fill(0, n);
    hoverAnimations_.fill(nullptr, n);
    setFixedSize(sizeHint());
    // A coarse timer is enough because bobTick works from elapsed time and does not count ticks,
    // so a late tick causes no drift.
    bobTimer_.setTimerType(Qt::CoarseTimer);
    connect(&bobTimer_, &QTimer::timeout, this, &WelcomeIconRow::bobTick);
    // The context is this row: leaving the step destroys it, which cancels what is left.
    clock_.callAfter(kRevealStepSeconds, this, [this] { reveal(1); });
}

WelcomeIconRow::~WelcomeIconRow() = default;

QSize WelcomeIconRow::sizeHint() const {
    const double n = tools_.size();
    // Agrees with iconRect: the last icon ends kMarginX before the right edge. A change to the
    // spacing must be made in both.
    return QSize(int(n * kIconSize - (n - 1) * kOverlap + 2 * kMarginX),
                 int(kIconSize + kMarginTop + kMarginBottom));
}

QRectF WelcomeIconRow::iconRect(int index) const {
    return QRectF(kMarginX + index * (kIconSize - kOverlap), kMarginTop, kIconSize, kIconSize);
}

// Here next is the number of icons shown after this call, from 1 to the number of tools, so the
// icon that drops now has the index next - 1. Each call schedules its successor, and the last one
// schedules the bobbing instead.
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
    // Counted from the start of the last drop, not from its end.
    clock_.callAfter(kFloatDelaySeconds, this, [this] {
        float_ = true;
        bobClock_.start();
        // While hidden only the flag is set; showEvent then starts the timer and restarts the
        // clock.
        if (isVisible()) {
            startBobbing();
        }
        update();
    });
    update();
}

double WelcomeIconRow::bobAt(int index, double seconds) {
    // Each icon begins a stagger later than the one before it and rests until its own time is
    // positive.
    const double local = seconds - index * kBobStaggerSeconds;
    if (local <= 0) {
        return 0;
    }
    // Out over half the cycle and back over the other half, for ever.
    const double t = std::fmod(local, kBobCycleSeconds) / kBobCycleSeconds;
    static const QEasingCurve curve = Motion::easeInOut();
    // At a quarter of the cycle the curve is read at 0.5, at three quarters at 2 - 1.5 = 0.5
    // again, so the way back mirrors the way out and the cycle joins without a jump.
    return curve.valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
}

int WelcomeIconRow::bobIntervalMs(double devicePixelRatio) {
    // The curve's steepest slope, found once.
    static const double steepest = [] {
        const QEasingCurve curve = Motion::easeInOut();
        double most = 0;
        constexpr int kSteps = 400;
        for (int i = 0; i < kSteps; ++i) {
            most = std::max(most, (curve.valueForProgress((i + 1.0) / kSteps) -
                                   curve.valueForProgress(double(i) / kSteps)) *
                                      kSteps);
        }
        return most;
    }();
    // The top speed in device pixels per second: the steepest slope times the distance, over the
    // half cycle it takes.
    const double pixelsPerSecond =
        steepest * kFloat / (kBobCycleSeconds / 2) * std::max(1.0, devicePixelRatio);
    // The time for half a device pixel at top speed, kept within 16 to 250 ms. At 10 pixels per
    // second that is 50 ms; a faster timer would mostly find nothing to repaint.
    return std::clamp(int(500 / pixelsPerSecond), 16, 250);
}

void WelcomeIconRow::startBobbing() {
    bobTimer_.start(bobIntervalMs(devicePixelRatioF()));
}

int WelcomeIconRow::bobPixels(int index) const {
    // Even icons go up and odd ones down, as y grows downwards. The result is in whole device
    // pixels: a full bob of 3 at a ratio of 1.5 is 4.5, which rounds away from zero to -5 or 5.
    const double lift = (index % 2 == 0 ? -kFloat : kFloat) * bob_[index];
    return int(std::lround(lift * devicePixelRatioF()));
}

void WelcomeIconRow::bobTick() {
    // The time collected before the last hide plus the time since the clock was last started.
    const double seconds = bobSeconds_ + bobClock_.nsecsElapsed() / 1e9;
    bool moved = false;
    for (int i = 0; i < tools_.size(); ++i) {
        bob_[i] = bobAt(i, seconds);
        // Compared with what was last painted, not with the last tick, so small steps add up until
        // a pixel is crossed. Before the first paint value() gives 0.
        moved = moved || bobPixels(i) != paintedBob_.value(i);
    }
    if (moved) {
        update();
    }
}

void WelcomeIconRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (float_ && !bobTimer_.isActive()) {
        // Restarted so that the time spent hidden is not counted and the bobbing goes on where it
        // stopped.
        bobClock_.start();
        startBobbing();
    }
}

void WelcomeIconRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing runs while the window is closed; the bobbing goes on from here when shown again.
    if (bobTimer_.isActive()) {
        // The elapsed time must be added here, since showEvent restarts the clock.
        bobSeconds_ += bobClock_.nsecsElapsed() / 1e9;
        bobTimer_.stop();
    }
}

const QPixmap& WelcomeIconRow::restingPicture(int index) {
    const double ratio = devicePixelRatioF();
    if (resting_.size() != tools_.size()) {
        resting_ = QList<QPixmap>(tools_.size());
    }
    QPixmap& picture = resting_[index];
    // Drawn again when the pixel ratio changes, as on a move to another screen; otherwise the
    // cached picture is returned.
    if (picture.isNull() || picture.devicePixelRatio() != ratio) {
        const double side = kIconSize + 2 * kShadowRoom;
        picture = QPixmap(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // paintIcon draws around the origin, so the origin goes to the middle of the picture.
        painter.translate(side / 2, side / 2);
        paintIcon(painter, tools_[index], 0);
    }
    return picture;
}

void WelcomeIconRow::setHovered(bool inside, const QString& toolId) {
    if (inside) {
        hovered_ = toolId;
    } else if (hovered_ == toolId) {
        // leaveEvent passes a reference to the string inside hovered_ itself, so toolId must not
        // be read after this reset.
        hovered_.reset();
    } else {
        return;
    }
    for (int i = 0; i < tools_.size(); ++i) {
        const double target = hovered_ == tools_[i].id ? 1 : 0;
        // The list keeps a pointer to each animation, so they are not deleted on stopping but
        // here, when replaced. The new one starts from the present amount, so a reversal halfway
        // does not jump.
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

// The look an icon is heading for, without the blending in between. paintEvent and paintIcon carry
// the same figures themselves, such as 1.18, 6 degrees and -8, so a change has to be made in both
// places.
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
        // Tested against the resting square, so lift, growth and bobbing do not shift the area
        // that reacts. Icons not yet revealed are left out.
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
    // Moves within the same icon stop here; otherwise each would restart all the hover animations.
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
    // The most hovered icon is painted last and so on top: amounts 0, 0.7, 0 give the order 0, 2,
    // 1. Equal amounts keep their order, so a later icon covers the earlier one, as iconAt
    // assumes.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return hoverAmount_[a] < hoverAmount_[b]; });
    const double ratio = devicePixelRatioF();
    paintedBob_ = QList<int>(tools_.size(), 0);
    for (const int i : order) {
        if (revealed_[i] <= 0) {
            continue;
        }
        const double h = hoverAmount_[i];
        const int bobPixels = float_ ? this->bobPixels(i) : 0;
        paintedBob_[i] = bobPixels;
        const QRectF square = iconRect(i);
        // At rest (landed, not hovered) an icon is its cached picture, placed on whole device
        // pixels; while it drops in or reacts to the pointer it is drawn afresh.
        if (h == 0 && revealed_[i] == 1) {
            // The picture includes the shadow's room, so its corner lies that much outside the
            // icon. The bob is divided by the ratio because the painter works in logical units.
            const QPointF at(square.left() - kShadowRoom,
                             square.top() - kShadowRoom + bobPixels / ratio);
            painter.drawPixmap(at, restingPicture(i));
            continue;
        }
        const bool even = i % 2 == 0;
        // Hovering blends the bob towards a lift of 8, and the drop is added on top: half revealed
        // and not hovered, before the bobbing, the icon is 15 above its place.
        const double lift = mix(bobPixels / ratio, -8, h) - kDrop * (1 - revealed_[i]);
        painter.save();
        // Only the opacity is clamped; a revealed amount above 1 still moves the icon, 1.1 placing
        // it 3 below its rest.
        painter.setOpacity(std::clamp(revealed_[i], 0.0, 1.0));
        // The origin moves to the icon's centre first, so that the turn and the growth happen
        // around its middle and not around the corner of the row.
        painter.translate(square.center() + QPointF(0, lift));
        painter.rotate((even ? -6 : 6) * h);
        painter.scale(mix(1, 1.18, h), mix(1, 1.18, h));
        paintIcon(painter, tools_[i], h);
        painter.restore();
    }
}
