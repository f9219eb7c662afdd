/*
 * Wraps the onboarding view in a top-level window of fixed size, fits and centres it on the
 * primary screen when made, and lets the window system move it when its background is dragged.
 */
#include "ui/onboarding/OnboardingWindow.h"

#include "ui/onboarding/OnboardingView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

OnboardingWindow::OnboardingWindow(OnboardingView* view)
    : QWidget(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                           Qt::CustomizeWindowHint),
      view_(view) {
    setObjectName(QStringLiteral("onboardingWindow"));
    // The window shows no title, but screen readers name it when it opens.
    setAccessibleName(QStringLiteral("Welcome to Meterwick"));
    // Closing this window doesn't count as closing the app's last one, so the app keeps running.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    const QScreen* screen = QGuiApplication::primaryScreen();
    fitTo(screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800));
}

// A free height of 800 gives 760, cut to 520; 500 gives 460; 150 gives the view's minimum. That
// minimum must not exceed kHeight, or std::clamp is undefined.
int OnboardingWindow::fittedHeight(const QRect& available) const {
    return std::clamp(available.height() - kFrameRoom, view_->minimumHeight(),
                      OnboardingView::kHeight);
}

void OnboardingWindow::fitTo(const QRect& available) {
    setFixedSize(OnboardingView::kWidth, fittedHeight(available));
    QRect frame(QPoint(), size());
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void OnboardingWindow::present() {
    show();
    raise();
    activateWindow();
}

void OnboardingWindow::mousePressEvent(QMouseEvent* event) {
    // There is no window handle until the native window exists.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
