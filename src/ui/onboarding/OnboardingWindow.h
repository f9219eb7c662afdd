#pragma once

#include <QWidget>

class OnboardingView;

// The welcome window's frame: 560 × 520, no title of its own, moved by dragging its background.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingWindow(OnboardingView* view);

    OnboardingView* view() const { return view_; }
    // Shows the window raised and with the focus, in front of whatever else is open.
    void present();

protected:
    // Presses that no control took end up here: they move the window, as on its title bar.
    void mousePressEvent(QMouseEvent* event) override;

private:
    OnboardingView* view_;
};
