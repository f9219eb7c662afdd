#include "ui/onboarding/MenuBarHint.h"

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

namespace {

constexpr double kBarHeight = 26;

// The dark strip. The time is the moment it was last drawn; nothing ticks it on.
class MockMenuBar : public QWidget {
public:
    MockMenuBar(UsageStore& store, QWidget* parent) : QWidget(parent), store_(&store) {
        setObjectName(QStringLiteral("mockMenuBar"));
        setFixedHeight(int(kBarHeight));
        setMinimumWidth(240);
        connect(&store, &UsageStore::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!store_) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.85f));
        painter.drawRoundedRect(QRectF(rect()), 7, 7);

        const QColor white(Qt::white);
        const QFont clockFont = KitFont::font(12, KitFont::Weight::medium);
        const QString time =
            MenuBarHint::clockText(store_->environment().clock.now().toLocalTime());
        const QFontMetricsF metrics(clockFont);
        double right = width() - 12;
        const double timeWidth = metrics.horizontalAdvance(time);
        painter.setFont(clockFont);
        painter.setPen(white);
        painter.drawText(QRectF(right - timeWidth, 0, timeWidth, kBarHeight), Qt::AlignVCenter,
                         time);
        right -= timeWidth + 14;

        constexpr double kSymbol = 14;
        Symbols::draw(painter, QStringLiteral("wifi"),
                      QRectF(right - kSymbol, (kBarHeight - kSymbol) / 2, kSymbol, kSymbol), white);
        right -= kSymbol + 14;

        const QList<UsageStore::MenuItem> items = MenuBarHint::items(*store_);
        const Environment& env = store_->environment();
        const LabelLook look = LabelLook::fromSettings(env.defaults, env.groupDefaults);
        const MenuBarStyle style = store_->menuBarStyle();
        const QSizeF label = MenuBarRings::size(items, style, look);
        const QRectF highlight(right - label.width() - 16, (kBarHeight - label.height() - 6) / 2,
                               label.width() + 16, label.height() + 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.18f));
        painter.drawRoundedRect(highlight, 5, 5);
        MenuBarRings::paint(painter, highlight.topLeft() + QPointF(8, 3), items, style, look);
    }

private:
    QPointer<UsageStore> store_;
};

class BouncingArrow : public QWidget {
public:
    BouncingArrow(const double& offset, QWidget* parent) : QWidget(parent), offset_(offset) {
        setFixedSize(20, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(painter, QStringLiteral("arrow.up"), QRectF(3, 5 + offset_, 14, 14),
                      palette().color(QPalette::Highlight));
    }

private:
    const double& offset_;
};

}  // namespace

MenuBarHint::MenuBarHint(UsageStore& store, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menuBarHint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new MockMenuBar(store, this));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 40, 0);
    row->addStretch(1);
    auto* pointer = new QWidget(this);
    pointer->setMaximumWidth(300);
    auto* pointerColumn = new QVBoxLayout(pointer);
    pointerColumn->setContentsMargins(0, 0, 0, 0);
    pointerColumn->setSpacing(2);
    arrow_ = new BouncingArrow(arrowOffset_, pointer);
    pointerColumn->addWidget(arrow_, 0, Qt::AlignHCenter);
    auto* text = new QLabel(kPointerText, pointer);
    text->setObjectName(QStringLiteral("pointerText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setFont(KitFont::font(13, KitFont::Weight::medium));
    pointerColumn->addWidget(text);
    row->addWidget(pointer);
    column->addLayout(row);
}

QList<UsageStore::MenuItem> MenuBarHint::items(const UsageStore& store) {
    QList<UsageStore::MenuItem> items = store.menuBarItems();
    if (items.isEmpty()) {
        items = {{QStringLiteral("claude"), 64}, {QStringLiteral("codex"), 22}};
    }
    return items;
}

QString MenuBarHint::clockText(const QDateTime& time) {
    const QLocale locale;
    return locale.toString(time, QStringLiteral("ddd")) + QLatin1Char(' ') +
           locale.toString(time.time(), QLocale::ShortFormat);
}

void MenuBarHint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!bounce_) {
        startBounce();
    }
}

void MenuBarHint::startBounce() {
    bounce_ = true;
    // Up over 0.8 s and back over 0.8 s, for as long as the hint lives.
    auto* cycle = new QVariantAnimation(this);
    cycle->setStartValue(0.0);
    cycle->setEndValue(1.0);
    cycle->setDuration(1600);
    cycle->setLoopCount(-1);
    const QEasingCurve curve = Motion::easeInOut();
    connect(cycle, &QVariantAnimation::valueChanged, this, [this, curve](const QVariant& v) {
        const double t = v.toDouble();
        const double up = curve.valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
        arrowOffset_ = 2 - 5 * up;
        arrow_->update();
    });
    cycle->start();
}
