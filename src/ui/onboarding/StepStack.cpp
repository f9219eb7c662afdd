/*
 * Shows one step's widget and slides it in while a picture of the previous one slides out.
 * setContent swaps the widgets at once and starts the animation. place moves and fades the live
 * widget for a given progress, and paintEvent draws the picture of the old one from the same
 * progress. The picture and the opacity effect last until the animation object is destroyed.
 */
#include "ui/onboarding/StepStack.h"

#include "ui/onboarding/WelcomeMotion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

StepStack::StepStack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stepStack"));
}

StepStack::~StepStack() {
    // The running animation is a child, deleted only after this part of the object is gone:
    // its end must not reach back into it.
    if (animation_) {
        disconnect(animation_, nullptr, this, nullptr);
    }
}

void StepStack::setContent(QWidget* content, bool animated) {
    if (animation_) {
        // Disconnected before the stop, or the old run's destroyed handler could clear the picture
        // and the fade that belong to the new step.
        disconnect(animation_, nullptr, this, nullptr);
        animation_->stop();  // deletes it
        animation_ = nullptr;
    }
    // The picture must be taken before the delete below. Without earlier content it stays null and
    // nothing slides out.
    leaving_ = animated && content_ ? content_->grab() : QPixmap();
    delete content_;
    content_ = content;
    content->setParent(this);
    content->setGeometry(rect());
    // The effect belonged to the old content and went with it, so the pointer must not survive.
    fade_ = nullptr;
    if (!animated) {
        progress_ = 1;
        content->show();
        update();
        return;
    }
    fade_ = new QGraphicsOpacityEffect(content);
    content->setGraphicsEffect(fade_);
    // Put at the start position while still hidden, so it never flashes at its final place.
    place(0);
    content->show();
    animation_ = WelcomeMotion::animate(this, [this](double t) { place(t); });
    connect(animation_, &QObject::destroyed, this, [this] {
        leaving_ = QPixmap();
        if (content_) {
            content_->setGraphicsEffect(nullptr);
        }
        fade_ = nullptr;
        update();
    });
}

void StepStack::place(double progress) {
    progress_ = progress;
    if (!content_) {
        return;
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int travel = width();
    // At progress 0.25 in a width of 400 the content stands at 300, or at -300 right to left. Only
    // the opacity is clamped, so a progress above 1 carries the content past its place.
    const int offset = int((1 - progress) * travel) * (rightToLeft ? -1 : 1);
    content_->move(offset, 0);
    if (fade_) {
        fade_->setOpacity(std::clamp(progress, 0.0, 1.0));
    }
    update();
}

void StepStack::resizeEvent(QResizeEvent*) {
    if (content_) {
        content_->resize(size());
        place(progress_);
    }
}

void StepStack::paintEvent(QPaintEvent*) {
    if (leaving_.isNull()) {
        return;
    }
    QPainter painter(this);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The same 0.25 puts the picture at -100, so its right edge meets the content's left edge at
    // 300.
    const double offset = progress_ * width() * (rightToLeft ? 1 : -1);
    painter.setOpacity(std::clamp(1 - progress_, 0.0, 1.0));
    painter.drawPixmap(QPointF(offset, 0), leaving_);
}
