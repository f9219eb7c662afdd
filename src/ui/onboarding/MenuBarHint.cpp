/*
 * Draws a mock desktop panel from the store's live items and, below it, an arrow that bounces
 * while the hint is visible. The constructor chooses between this and a lone line of text; without
 * a tray arrow_ stays null, and the later methods test that to tell the two apart. The animation
 * belongs to the hint: it writes arrowOffset_, which the arrow widget reads by reference when it
 * paints. The first show starts the animation, hiding pauses it and the next show resumes it.
 */
#include "ui/onboarding/MenuBarHint.h"

#include "model/ResetText.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Symbols.h"
#include "ui/menubar/MenuBarRings.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kBarHeight = 26;

// The dark strip. The time is the moment it was last drawn; nothing ticks it on.
class MockMenuBar : public QWidget {
public:
    MockMenuBar(UsageStore& store, QWidget* parent) : QWidget(parent), store_(&store) {
        setObjectName(QStringLiteral("mockMenuBar"));
        setFixedHeight(int(kBarHeight));
        setMinimumWidth(240);
        // update() has several overloads; qOverload<>() picks the one without arguments. The
        // repaint this asks for also brings the clock's time up to date.
        connect(&store, &UsageStore::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!store_) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A piece of a desktop panel: a dark strip with a lighter edge towards the screen,
        // the tray's other icons as quiet squares, ours, a divider and the clock.
        const QRectF strip(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(38, 39, 43));
        painter.drawRoundedRect(strip, 4, 4);
        painter.setBrush(QColor(255, 255, 255, 24));
        painter.drawRect(QRectF(strip.left() + 4, strip.bottom() - 1, strip.width() - 8, 1));

        const QColor white(Qt::white);
        const QFont clockFont = KitFont::font(12, KitFont::Weight::medium);
        const QString time =
            MenuBarHint::clockText(store_->environment().clock.now().toLocalTime());
        const QFontMetricsF metrics(clockFont);
        // The strip is laid out from right to left, with `right` as the edge still free. At a
        // width of 240 and a time 60 wide, the text spans 168 to 228, the divider sits at 157 to
        // 158, and the label's highlight ends at 148.
        double right = width() - 12;
        const double timeWidth = metrics.horizontalAdvance(time);
        painter.setFont(clockFont);
        painter.setPen(white);
        painter.drawText(QRectF(right - timeWidth, 0, timeWidth, kBarHeight), Qt::AlignVCenter,
                         time);
        right -= timeWidth + 10;
        painter.fillRect(QRectF(right - 1, 6, 1, kBarHeight - 12), QColor(255, 255, 255, 50));
        right -= 10;

        const QList<UsageStore::MenuItem> items = MenuBarHint::items(*store_);
        const Environment& env = store_->environment();
        const LabelLook look = LabelLook::fromSettings(env.defaults, env.groupDefaults);
        const MenuBarStyle style = store_->menuBarStyle();
        const QSizeF label = MenuBarRings::size(items, style, look);
        // The highlight leaves 8 pixels at each side of the label and 3 above and below, which is
        // the offset the rings are painted at. A label 50 wide, with `right` at 148, gives a
        // highlight from 82 to 148.
        const QRectF highlight(right - label.width() - 16, (kBarHeight - label.height() - 6) / 2,
                               label.width() + 16, label.height() + 6);
        // The white pen set for the clock's text would otherwise outline the highlight and the
        // squares after it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.18f));
        painter.drawRoundedRect(highlight, 5, 5);
        MenuBarRings::paint(painter, highlight.topLeft() + QPointF(8, 3), items, style, look);
        // Two other tray icons, left of ours.
        constexpr double kOther = 12;
        painter.setBrush(QColor(255, 255, 255, 70));
        for (int i = 1; i <= 2; ++i) {
            // Each step is one icon and a gap of 10: with the highlight at 82 the squares start at
            // 60 and 38.
            const double x = highlight.left() - i * (kOther + 10);
            painter.drawRoundedRect(QRectF(x, (kBarHeight - kOther) / 2, kOther, kOther), 3, 3);
        }
    }

private:
    // Becomes null when the store is destroyed before this widget; paintEvent() then draws
    // nothing.
    QPointer<UsageStore> store_;
};

// Paints the arrow at an offset that its owner changes. It does not notice a change by itself, so
// whoever writes the offset must also call update().
class BouncingArrow : public QWidget {
public:
    BouncingArrow(const double& offset, QWidget* parent) : QWidget(parent), offset_(offset) {
        setFixedSize(20, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double ratio = devicePixelRatioF();
        // Snapped to whole device pixels to keep the arrow's edges steady: at a ratio of 2, an
        // offset of 0.7 becomes 0.5. startBounce() rounds the same way to decide whether a repaint
        // is due.
        const double offset = std::lround(offset_ * ratio) / ratio;
        Symbols::draw(painter, QStringLiteral("arrow.up"), QRectF(3, 5 + offset, 14, 14),
                      palette().color(QPalette::Highlight));
    }

private:
    // A reference, not a copy: the value must live for as long as the arrow can be painted.
    const double& offset_;
};

QLabel* pointerLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("pointerText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(KitFont::font(13, KitFont::Weight::medium));
    return label;
}

}  // namespace

MenuBarHint::MenuBarHint(UsageStore& store, QWidget* parent, const PanelAccess& access)
    : QWidget(parent) {
    setObjectName(QStringLiteral("menuBarHint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!access.tray) {
        // Nothing to point at: a tray and an arrow would send the user looking for one.
        text_ = pointerLabel(pointerText(access), this);
        column->addWidget(text_);
        return;
    }
    column->addWidget(new MockMenuBar(store, this));

    auto* row = new QHBoxLayout;
    // The margin and the stretch before the pointer push it towards the right end, where the strip
    // draws the rings.
    row->setContentsMargins(0, 0, 40, 0);
    row->addStretch(1);
    auto* pointer = new QWidget(this);
    pointer->setMaximumWidth(300);
    auto* pointerColumn = new QVBoxLayout(pointer);
    pointerColumn->setContentsMargins(0, 0, 0, 0);
    pointerColumn->setSpacing(2);
    arrow_ = new BouncingArrow(arrowOffset_, pointer);
    pointerColumn->addWidget(arrow_, 0, Qt::AlignHCenter);
    text_ = pointerLabel(kPointerText, pointer);
    pointerColumn->addWidget(text_);
    row->addWidget(pointer);
    column->addLayout(row);
}

QString MenuBarHint::pointerText(const PanelAccess& access) {
    if (access.tray) {
        return kPointerText;
    }
    // The ending is appended to what opener() returns, so that text has to read as the start of a
    // sentence. Only a granted shortcut works "from anywhere".
    return QStringLiteral("Your desktop shows no tray, so your usage opens in a window. ") +
           access.opener() +
           (access.shortcut.isEmpty() ? QStringLiteral(" to open it.")
                                      : QStringLiteral(" to open it from anywhere."));
}

void MenuBarHint::setAccess(const PanelAccess& access) {
    // The picture of a tray stays as it was drawn: only the words without one name a shortcut.
    if (!arrow_) {
        // `tray` is forced to false, so a hint built without the picture never gets the words that
        // point at one.
        text_->setText(pointerText(PanelAccess{false, access.shortcut}));
    }
}

QList<UsageStore::MenuItem> MenuBarHint::items(const UsageStore& store) {
    QList<UsageStore::MenuItem> items = store.menuBarItems();
    // The strip asks again at each paint, so the sample gives way to real numbers at the first
    // repaint after the store has some.
    if (items.isEmpty()) {
        items = {{QStringLiteral("claude"), 64}, {QStringLiteral("codex"), 22}};
    }
    return items;
}

// Formats the time as it is given; the caller converts it to local time first.
QString MenuBarHint::clockText(const QDateTime& time) {
    const QLocale locale;
    return locale.toString(time, QStringLiteral("ddd")) + QLatin1Char(' ') +
           shortTime(time, locale);
}

void MenuBarHint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!arrow_) {
        return;
    }
    // bounce_ is set once and stays set, so later shows resume the same animation instead of
    // creating a second one.
    if (!bounce_) {
        startBounce();
    } else if (bounceCycle_) {
        bounceCycle_->resume();
    }
}

void MenuBarHint::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A closed window runs nothing; the arrow goes on where it stopped when shown again.
    if (bounceCycle_ && bounceCycle_->state() == QAbstractAnimation::Running) {
        bounceCycle_->pause();
    }
}

bool MenuBarHint::bouncingNow() const {
    // Differs from bouncing(), which stays true while the animation is paused.
    return bounceCycle_ && bounceCycle_->state() == QAbstractAnimation::Running;
}

// Needs arrow_, which the animation's handler uses unchecked; showEvent() returns early when there
// is none.
void MenuBarHint::startBounce() {
    bounce_ = true;
    // Up over 0.8 s and back over 0.8 s, for as long as the hint is shown.
    bounceCycle_ = new QVariantAnimation(this);
    bounceCycle_->setStartValue(0.0);
    bounceCycle_->setEndValue(1.0);
    bounceCycle_->setDuration(1600);
    // -1 repeats without end. The movement ends where it began, so the arrow does not jump between
    // rounds.
    bounceCycle_->setLoopCount(-1);
    const QEasingCurve curve = Motion::easeInOut();
    connect(bounceCycle_, &QVariantAnimation::valueChanged, this, [this, curve](const QVariant& v) {
        const double t = v.toDouble();
        // Folds one run into a way up and a way back, each eased on its own: t = 0.25 and t = 0.75
        // both give progress 0.5, and t = 0.5 gives 1, the top.
        const double up = curve.valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
        const double before = arrowOffset_;
        // y grows downwards, so the arrow rests at 2 and peaks at -3. With the 5 added in its
        // paintEvent() it stays within the widget's height of 24.
        arrowOffset_ = 2 - 5 * up;
        // Painted again only once the arrow has moved by a device pixel.
        const double ratio = arrow_->devicePixelRatioF();
        // At a ratio of 1, going from 2 to 1.6 still rounds to 2 and paints nothing; going from
        // 1.6 to 1.4 crosses to 1 and repaints.
        if (std::lround(before * ratio) != std::lround(arrowOffset_ * ratio)) {
            arrow_->update();
        }
    });
    bounceCycle_->start();
}
