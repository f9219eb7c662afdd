/*
 * Swaps the card in its layout behind a sliding or fading picture of the old and new one, while
 * holding its minimum height so the surroundings don't jump. transition grabs the old card, runs
 * the caller's change, grabs the new card and animates both on a cover until finish removes it.
 * The held height only grows as cards change; release lets it shrink back to the live card's
 * height.
 */
#include "ui/panel/CardArea.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/Motion.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {
// The tool choice's spring: quick and barely overshooting.
constexpr double kResponse = 0.3;
constexpr double kDamping = 0.85;
}  // namespace

CardArea::CardArea(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    // The cover stays out of the layout, so its geometry has to be set by hand here and on each
    // resize.
    overlay_ = new QWidget(this);
    overlay_->hide();
    overlay_->installEventFilter(this);
    slide_ = Motion::animation(this, 0, 1, Motion::springMs(kResponse, kDamping),
                               Motion::spring(kResponse, kDamping));
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        overlay_->update();
    });
    connect(slide_, &QVariantAnimation::finished, this, &CardArea::finish);
    release_ = Motion::animation(this, 0, 0, 200, Motion::easeInOut());
    connect(release_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyHeight(v.toDouble()); });
    connect(release_, &QVariantAnimation::finished, this, [this] { resetDetailHeight(); });
}

// Takes the first card not explicitly hidden, which works before the area itself is shown; the
// caller's change is therefore expected to leave one card unhidden.
QWidget* CardArea::liveCard() const {
    for (int i = 0; i < layout()->count(); ++i) {
        QWidget* widget = layout()->itemAt(i)->widget();
        if (widget && widget != overlay_ && !widget->isHidden()) {
            return widget;
        }
    }
    return nullptr;
}

int CardArea::naturalHeight() const {
    const QWidget* card = liveCard();
    if (!card) {
        return 0;
    }
    return card->hasHeightForWidth() ? card->heightForWidth(width()) : card->sizeHint().height();
}

bool CardArea::transitioning() const {
    return slide_->state() == QAbstractAnimation::Running;
}

void CardArea::transition(bool forward, bool reducedMotion, const std::function<void()>& change) {
    if (transitioning()) {
        // A new choice mid-slide starts from the live card, not from a picture of a picture.
        slide_->stop();
        // Stopping an animation early does not emit finished, so the pictures and cover are
        // cleared by hand.
        finish();
    }
    QWidget* before = isVisible() ? liveCard() : nullptr;
    from_ = before ? before->grab() : QPixmap();
    // Runs even when the area is not visible; only the pictures and the animation are skipped
    // then.
    change();
    if (!isVisible()) {
        return;
    }
    // Applies the pending layout now, so the new card is measured and grabbed at its real size
    // instead of a stale one.
    layout()->activate();
    QWidget* after = liveCard();
    if (after) {
        after->resize(width(), naturalHeight());
        to_ = after->grab();
    } else {
        to_ = QPixmap();
    }
    forward_ = forward;
    fadeOnly_ = reducedMotion;
    noteHeight();
    // Holds the taller of both cards during the slide: going from 310 to 240 keeps 310, so the old
    // picture is not cut off.
    detailHeight_ = std::max({detailHeight_, double(from_.deviceIndependentSize().height()),
                              double(to_.deviceIndependentSize().height())});
    applyHeight(detailHeight_);
    // The pictures stand in for the live card until the end, on a cover above it.
    overlay_->setGeometry(rect());
    overlay_->raise();
    overlay_->show();
    progress_ = 0;
    // Set on every run because the same animation object serves both the spring and the plain
    // fade.
    slide_->setDuration(reducedMotion ? Motion::kDefaultMs : Motion::springMs(kResponse, kDamping));
    slide_->setEasingCurve(reducedMotion ? Motion::easeInOut()
                                         : Motion::spring(kResponse, kDamping));
    slide_->start();
    overlay_->update();
}

void CardArea::finish() {
    progress_ = 1;
    from_ = QPixmap();
    to_ = QPixmap();
    overlay_->hide();
}

bool CardArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == overlay_ && event->type() == QEvent::Paint) {
        paintPictures();
        // Swallows the paint event, so the cover shows only what is drawn here.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CardArea::paintPictures() {
    QPainter painter(overlay_);
    painter.fillRect(overlay_->rect(), KitColors::panelBackground.resolve(*this));
    const double width = this->width();
    const double direction = forward_ ? 1 : -1;
    // At width 300, moving forward with t at 0.25, the old card sits at -75 with opacity 0.75 and
    // the new one at 225 with 0.25. The spring can pass 1, hence the clamped opacities; the
    // positions overshoot on purpose.
    const double t = progress_;
    if (!from_.isNull()) {
        painter.setOpacity(std::clamp(1 - t, 0.0, 1.0));
        painter.drawPixmap(QPointF(fadeOnly_ ? 0 : -direction * t * width, 0), from_);
    }
    if (!to_.isNull()) {
        painter.setOpacity(std::clamp(t, 0.0, 1.0));
        painter.drawPixmap(QPointF(fadeOnly_ ? 0 : direction * (1 - t) * width, 0), to_);
    }
}

void CardArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
    noteHeight();
}

void CardArea::noteHeight() {
    const double natural = naturalHeight();
    if (natural > detailHeight_) {
        detailHeight_ = natural;
        applyHeight(detailHeight_);
    }
}

void CardArea::resetDetailHeight() {
    // Stopped first, so a running release cannot overwrite the height set below.
    release_->stop();
    detailHeight_ = 0;
    applyHeight(0);
    noteHeight();
}

void CardArea::release(bool animated) {
    const double natural = naturalHeight();
    // Nothing to shrink, or nobody to see it: the height is reset at once. Otherwise the held
    // value stays until the animation ends and its finished handler resets it.
    if (!animated || !isVisible() || detailHeight_ <= natural) {
        resetDetailHeight();
        return;
    }
    release_->stop();
    release_->setStartValue(detailHeight_);
    release_->setEndValue(natural);
    release_->start();
}

void CardArea::applyHeight(double height) {
    // Rounded up so a fractional height never clips the card: 240.2 becomes 241.
    const int wanted = int(std::ceil(height));
    if (minimumHeight() != wanted) {
        setMinimumHeight(wanted);
    }
}
