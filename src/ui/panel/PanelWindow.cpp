#include "ui/panel/PanelWindow.h"

#include "platform/linux/X11WindowState.h"
#include "ui/kit/KitColors.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelChoice.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kGap = 8;
constexpr Qt::WindowFlags kPopupFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}  // namespace

PanelWindow::PanelWindow(QWidget* parent) : QWidget(parent, kPopupFlags) {
    setWindowTitle(QStringLiteral("Meterwick"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    // Room for the 1-pixel edge drawn around the content.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A screen that goes away while the panel is open takes its cap with it.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        if (isVisible()) {
            applyCap();
        }
    });
}

void PanelWindow::setContent(MenuContent* content) {
    delete content_;
    content_ = content;
    layout()->addWidget(content_);
}

QPoint PanelWindow::placement(QSize size, QRect available, std::optional<QPoint> anchor) {
    QPoint position;
    if (anchor) {
        position.setX(anchor->x() - size.width() / 2);
        const bool upperHalf = anchor->y() < available.center().y();
        position.setY(upperHalf ? anchor->y() + kGap : anchor->y() - kGap - size.height());
    } else {
        position = QPoint(available.right() + 1 - kGap - size.width(), available.top() + kGap);
    }
    // Keep it on the screen, preferring the top left edge when it is larger than the screen.
    position.setX(qMax(available.left(), qMin(position.x(), available.right() + 1 - size.width())));
    position.setY(
        qMax(available.top(), qMin(position.y(), available.bottom() + 1 - size.height())));
    return position;
}

QList<QByteArray> PanelWindow::preferPlaceableWindows(QList<QByteArray> arguments) {
    const bool chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
                        arguments.contains("-platform") || arguments.contains("--platform");
    if (!chosen && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        arguments << "-platform"
                  << "xcb";
    }
    return arguments;
}

void PanelWindow::applyCap() {
    if (!screen_) {
        screen_ = QGuiApplication::primaryScreen();
    }
    if (content_) {
        content_->setScrollCap(PanelChoice::scrollCap(
            screen_ ? std::optional<int>(screen_->availableGeometry().height()) : std::nullopt));
    }
}

void PanelWindow::place(std::optional<QPoint> anchor) {
    QScreen* screen = anchor ? QGuiApplication::screenAt(*anchor) : nullptr;
    if (!screen) {
        screen = QGuiApplication::screenAt(QCursor::pos());
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    screen_ = screen;
    applyCap();
    adjustSize();
    keepsBottom_ = false;
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QPoint position = placement(size(), available, anchor);
    keepsBottom_ = anchor && anchor->y() >= available.center().y();
    bottom_ = position.y() + height();
    // The native window exists from here on, so the position is its own from the first show
    // (a window manager places a window that has none wherever it likes).
    create();
    if (QWindow* window = windowHandle()) {
        window->setScreen(screen);
    }
    placed_ = position;
    move(position);
    if (QWindow* window = windowHandle()) {
        window->setPosition(position);
    }
}

void PanelWindow::showNear(std::optional<QPoint> anchor) {
    if (windowMode_) {
        windowMode_ = false;
        setWindowFlags(kPopupFlags);
    }
    place(anchor);
    // Window managers drop the state whenever the window is hidden.
    X11WindowState::skipTaskbarAndPager(*this);
    wasActive_ = false;
    show();
    raise();
    activateWindow();
}

void PanelWindow::showAsWindow() {
    if (!windowMode_) {
        windowMode_ = true;
        setWindowFlags(Qt::Window);
    }
    place(std::nullopt);
    wasActive_ = false;
    show();
    raise();
    activateWindow();
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible() && !windowMode_) {
        if (keepsBottom_) {
            placed_.setY(bottom_ - height());
        }
        keepPlace();
    }
}

void PanelWindow::keepPlace() {
    // While a window manager takes the panel in, Qt's idea of where the window is can be the
    // screen's corner for a moment, and the next resize then puts it there (seen with openbox
    // on a busy machine). So the X server is told the place directly as well.
    move(placed_);
    X11WindowState::moveTo(*this, placed_);
}

bool PanelWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            if (!wasActive_ && !windowMode_) {
                keepPlace();
            }
            wasActive_ = true;
            break;
        case QEvent::WindowDeactivate:
            // Only a panel that had the focus can lose it: some desktops hand it over late. As a
            // normal window it stays until it is closed.
            if (wasActive_ && isVisible() && !windowMode_) {
                wasActive_ = false;
                hide();
                emit dismissed();
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::paintEvent(QPaintEvent*) {
    // Frameless and without a compositor's shadow, so a thin edge sets it apart from what lies
    // beneath.
    QPainter painter(this);
    painter.fillRect(rect(), KitColors::panelBackground.resolve(*this));
    painter.setPen(KitColors::cardBorder.resolve(*this));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
