#include "ui/panel/PanelWindow.h"

#include "ui/panel/MenuContent.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kGap = 8;
}

PanelWindow::PanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Meterwick"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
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

void PanelWindow::showNear(std::optional<QPoint> anchor) {
    QScreen* screen = anchor ? QGuiApplication::screenAt(*anchor) : nullptr;
    if (!screen) {
        screen = QGuiApplication::screenAt(QCursor::pos());
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    adjustSize();
    if (screen) {
        move(placement(size(), screen->availableGeometry(), anchor));
    }
    wasActive_ = false;
    show();
    raise();
    activateWindow();
}

bool PanelWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            wasActive_ = true;
            break;
        case QEvent::WindowDeactivate:
            // Only a panel that had the focus can lose it: some desktops hand it over late.
            if (wasActive_ && isVisible()) {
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
    // Frameless, so it draws its own edge to stand apart from what lies beneath.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
