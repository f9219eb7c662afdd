#include "ui/settings/SettingsSwitch.h"

#include "ui/kit/FocusMark.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsSpring.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 18;
// Room around the track for the focus mark, which would hide in the track's own colour.
constexpr int kMarkRoom = 4;

// Heard as the toolkit's own checkable button is: a check box with its name, whether it is on and
// the one action "Toggle". But the toolkit answers that action by toggling the button without a
// click, and a page writes its setting on the click: the switch would move while the setting
// stayed. Here the action is a click, as a pointer's or Space's (so is "Press", which a reader may
// ask for unoffered).
class SwitchAccess : public QAccessibleWidget {
public:
    explicit SwitchAccess(SettingsSwitch* control)
        : QAccessibleWidget(control, QAccessible::CheckBox), control_(control) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = control_->isChecked();
        state.pressed = control_->isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (control_->isEnabled()) {
            names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            control_->click();  // nothing while disabled
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction()) {
            return {QStringLiteral("Space")};
        }
        return {};
    }

private:
    SettingsSwitch* control_;
};

QAccessibleInterface* switchAccess(const QString& className, QObject* object) {
    if (className != QLatin1String("SettingsSwitch") || !object->isWidgetType()) {
        return nullptr;
    }
    return new SwitchAccess(static_cast<SettingsSwitch*>(object));
}

}  // namespace

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent) {
    static const bool accessInstalled = [] {
        QAccessible::installFactory(switchAccess);
        return true;
    }();
    Q_UNUSED(accessInstalled);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (!isVisible()) {
            knob_ = on ? 1 : 0;
            return;
        }
        SettingsSpring::animate(this, "knob", knob_, on ? 1 : 0, [this](double value) {
            knob_ = value;
            update();
        });
    });
}

QSize SettingsSwitch::sizeHint() const {
    return QSize(kWidth + 2 * kMarkRoom, kHeight + 2 * kMarkRoom);
}

bool SettingsSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF track(0.5, 0.5, kWidth - 1, kHeight - 1);
    track.moveCenter(QRectF(rect()).center());
    const double t = std::clamp(knob_, 0.0, 1.0);
    // Strong enough that an off track stands out at 3:1 from every ground it sits on, and the
    // white knob from the track.
    const QColor off = SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.75);
    const QColor on = SettingsColors::accent(*this);
    QColor fill;
    fill.setRgbF(float(off.redF() + (on.redF() - off.redF()) * t),
                 float(off.greenF() + (on.greenF() - off.greenF()) * t),
                 float(off.blueF() + (on.blueF() - off.blueF()) * t),
                 float(off.alphaF() + (on.alphaF() - off.alphaF()) * t));
    painter.setOpacity(isEnabled() ? 1 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double inset = 2;
    const double side = track.height() - 2 * inset;
    const double x = track.left() + inset + (track.width() - 2 * inset - side) * knob_;
    const QRectF knob(x, track.top() + inset, side, side);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setOpacity(1);
        const QRectF around = track.adjusted(-kMarkRoom, -kMarkRoom, kMarkRoom, kMarkRoom);
        FocusMark::paint(painter, around, around.height() / 2, palette());
    }
}
