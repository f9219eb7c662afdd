#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
#include <QVariantAnimation>

// Holds one step's content at a time. A new step slides in from the trailing edge while fading
// in, and the old one (a picture of it, the widget itself is gone at once) slides out to the
// leading edge while fading out, on the welcome spring — whichever way the user goes.
class StepStack : public QWidget {
    Q_OBJECT
public:
    explicit StepStack(QWidget* parent = nullptr);
    ~StepStack() override;

    // Takes `content` (the stack owns it); `animated` false swaps at once.
    void setContent(QWidget* content, bool animated);
    QWidget* content() const { return content_; }
    bool animating() const { return animation_ != nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place(double progress);

    QPointer<QWidget> content_;
    QPixmap leaving_;
    double progress_ = 1;
    QPointer<QVariantAnimation> animation_;
    QGraphicsOpacityEffect* fade_ = nullptr;
};
