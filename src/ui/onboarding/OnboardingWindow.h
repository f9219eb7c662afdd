#pragma once

#include <QWidget>

class OnboardingView;

// The welcome window's frame: 560 × 520 (shorter on a screen without room for that, the step
// then scrolls), no title of its own, moved by dragging its background.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingWindow(OnboardingView* view);

    OnboardingView* view() const { return view_; }
    // The height the window takes on a screen whose free area is `available`, leaving room for
    // the title bar the desktop adds.
    int fittedHeight(const QRect& available) const;
    // Sizes the window for `available` and centres it there.
    void fitTo(const QRect& available);
    // Shows the window raised and with the focus, in front of whatever else is open.
    void present();

protected:
    // Presses that no control took end up here: they move the window, as on its title bar.
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr int kFrameRoom = 40;

    OnboardingView* view_;
};
