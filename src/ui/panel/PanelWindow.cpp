#include "ui/panel/PanelWindow.h"

#include "platform/linux/ShellOverviewWatch.h"
#include "platform/linux/X11FocusWatch.h"
#include "platform/linux/X11PressWatch.h"
#include "platform/linux/X11WindowState.h"
#include "ui/kit/KitColors.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelChoice.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/PanelPlace.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {
constexpr Qt::WindowFlags kPopupFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}  // namespace

PanelWindow::PanelWindow(QWidget* parent) : QWidget(parent, kPopupFlags) {
    setWindowTitle(QStringLiteral("Meterwick"));
    setAttribute(Qt::WA_QuitOnClose, false);
    // Each opening starts with the focus on the panel itself, no control marked: the first Tab
    // goes to the first control.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    // Room for the 1-pixel edge drawn around the content.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(0);
    // The window's closing note, under the content and set apart by a rule as the footer is.
    noteBox_ = new QWidget(this);
    auto* noteLayout = new QVBoxLayout(noteBox_);
    noteLayout->setContentsMargins(14, 9, 14, 10);
    note_ = new PanelLabel(11, KitFont::Weight::regular, KitColors::textMuted, noteBox_);
    note_->setWordWrap(true);
    noteLayout->addWidget(note_);
    noteBox_->installEventFilter(this);
    noteBox_->hide();
    layout->addWidget(noteBox_);
    focusWatch_ = X11FocusWatch::attach(*this);
    if (focusWatch_) {
        connect(focusWatch_.get(), &X11FocusWatch::lost, this, [this] {
            if (isVisible() && !windowMode_) {
                dismissUnlessRefocused();
            }
        });
    }
    pressWatch_ = X11PressWatch::attach();
    if (pressWatch_) {
        connect(pressWatch_.get(), &X11PressWatch::pressed, this, [this](QPoint where) {
            // Our own tooltips float over the panel and belong to it.
            const QWidget* at = QApplication::topLevelAt(where);
            const bool ours =
                at == this ||
                (at && (at->windowType() == Qt::ToolTip || at->windowType() == Qt::Popup));
            if (isVisible() && !windowMode_ && !ours && !frameGeometry().contains(where)) {
                dismiss(where);
            }
        });
    }
    // GNOME Shell's overview takes the keyboard and pointer without moving the focus off the
    // panel; on Wayland only the shell's own announcement tells of it.
    overviewWatch_ = std::make_unique<ShellOverviewWatch>(QDBusConnection::sessionBus());
    connect(overviewWatch_.get(), &ShellOverviewWatch::overviewActiveChanged, this,
            [this](bool active) {
                if (active && isVisible() && !windowMode_) {
                    dismiss();
                }
            });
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
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, content_);
    if (content_) {
        note_->setFixedWidth(content_->width() - 28);
    }
}

QString PanelWindow::howToReopen() const {
    return windowMode_ ? note_->text() : QString();
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::setWindowMode(bool windowMode) {
    if (windowMode == windowMode_) {
        return;
    }
    windowMode_ = windowMode;
    // A change of these flags on a native window makes Qt build the X window anew at the next
    // show, and what was set on the old one before the show is lost with it: the popup's
    // states, and its place (the new window took the old frame's offset). The native window
    // goes first, then, and the new one is made for the new flags before anything is set on it.
    if (testAttribute(Qt::WA_WState_Created)) {
        destroy();
    }
    setWindowFlags(windowMode ? Qt::Window : kPopupFlags);
    // A window that has never been moved is placed by the window manager like any new one.
    setAttribute(Qt::WA_Moved, !windowMode);
    noteBox_->setVisible(windowMode);
    create();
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
    const Qt::Edge bar = PanelPlace::barEdge(screen->geometry(), available);
    const QPoint position = PanelPlace::position(size(), available, anchor, bar);
    keepsBottom_ = anchor ? anchor->y() >= available.center().y() : bar != Qt::TopEdge;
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
    setWindowMode(false);
    place(anchor);
    // Window managers drop the states whenever the window is hidden, and one still busy with the
    // last hiding may drop them after they are set again: set on the window for its mapping,
    // and asked of the window manager once it is mapped.
    X11WindowState::skipTaskbarAndPager(*this);
    wasActive_ = false;
    ++openings_;
    if (focusWatch_) {
        focusWatch_->reset();
    }
    setFocus(Qt::OtherFocusReason);
    show();
    if (pressWatch_) {
        pressWatch_->start();
    }
    X11WindowState::skipTaskbarAndPager(*this);
    raise();
    activateWindow();
}

void PanelWindow::setHowToReopen(const QString& howToReopen) {
    if (note_->text() == howToReopen) {
        return;
    }
    note_->display(howToReopen);
    note_->setFixedHeight(note_->heightForWidth(note_->width()));
    if (isVisible() && windowMode_) {
        adjustSize();
    }
}

void PanelWindow::showAsWindow(const QString& howToReopen) {
    setWindowMode(true);
    setHowToReopen(howToReopen);
    screen_ = QGuiApplication::screenAt(QCursor::pos());
    applyCap();
    adjustSize();
    wasActive_ = false;
    setFocus(Qt::OtherFocusReason);
    show();
    raise();
    activateWindow();
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible() && !windowMode_) {
        if (keepsBottom_) {
            // Grown taller than the room above the tray, it gives up its edge by the tray
            // rather than the screen's top.
            const int top = screen_ ? screen_->availableGeometry().top() : bottom_ - height();
            placed_.setY(std::max(bottom_ - height(), top));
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

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == noteBox_ && event->type() == QEvent::Paint) {
        QPainter painter(noteBox_);
        painter.fillRect(QRect(0, 0, noteBox_->width(), 1),
                         KitColors::cardBorder.resolve(*noteBox_));
    }
    return QWidget::eventFilter(watched, event);
}

bool PanelWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            if (!wasActive_ && !windowMode_) {
                keepPlace();
                // Focused, the popup has been taken in by the window manager, which now hears a
                // request for its states (one taking it in may have dropped those set before).
                X11WindowState::skipTaskbarAndPager(*this);
            }
            wasActive_ = true;
            break;
        case QEvent::Hide:
            if (pressWatch_) {
                pressWatch_->stop();
            }
            break;
        case QEvent::WindowDeactivate:
            // Only a panel that had the focus can lose it: some desktops hand it over late. As a
            // normal window it stays until it is closed. On X11 the server's word on the focus
            // decides (see X11FocusWatch).
            if (wasActive_ && isVisible() && !windowMode_ && !focusWatch_) {
                dismissUnlessRefocused();
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void PanelWindow::dismissUnlessRefocused() {
    // The focus can go and come back within one batch of the desktop's events.
    QTimer::singleShot(0, this, [this, opening = openings_] {
        const bool refocused =
            focusWatch_ ? X11WindowState::hasInputFocus(*this) && !focusWatch_->isGrabbedAway()
                        : isActiveWindow();
        if (opening == openings_ && isVisible() && !windowMode_ && !refocused) {
            dismiss();
        }
    });
}

void PanelWindow::dismiss(std::optional<QPoint> press) {
    wasActive_ = false;
    hide();
    emit dismissed(press);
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
