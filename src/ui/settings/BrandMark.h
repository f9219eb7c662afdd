#pragma once

#include "ui/kit/BrandArt.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

class QPainter;
class QParallelAnimationGroup;
class QTimer;
class QVariantAnimation;

// The application's mark: three bars of different lengths on a rounded tile. When it comes on
// screen the bars grow from dots to their lengths one after another; when the pointer moves onto
// it they empty and fill again while the mark lifts and turns a little. Screen readers skip it.
//
// The widget is larger than the mark by `margin()` on every side, for the shadow and the hover
// turn; place it so that the mark itself sits where it should.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    using Bar = BrandArt::Bar;

    explicit BrandMark(double size, QWidget* parent = nullptr);

    double size() const { return size_; }
    int margin() const;
    static const QList<Bar>& bars();

    // How far the bars are asked to be filled (0 or 1) and the width each bar's fill has now.
    double fill() const { return fill_; }
    double barWidth(int index) const;
    bool hover() const { return hover_; }

    // The running fill (three delayed springs, one per bar) and hover (shadow, scale, turn)
    // animations, for tests to step with setCurrentTime.
    QParallelAnimationGroup* fillAnimation() const { return fillAnimation_; }
    QVariantAnimation* hoverAnimation() const { return hoverAnimation_; }

    // Sets `fill` and moves the bars there along their springs.
    void setFill(double fill);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    double size_;
    double fill_ = 0;
    bool hover_ = false;
    double widths_[3];
    double lift_ = 0;  // 0 at rest, 1 fully hovered
    QParallelAnimationGroup* fillAnimation_ = nullptr;
    QVariantAnimation* hoverAnimation_ = nullptr;
    QTimer* appear_;
};
