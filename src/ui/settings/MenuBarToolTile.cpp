/*
 * Shows one tool's tile and keeps it in step with the store. Input goes one way, from the button
 * through toggle or from the picker through setMetric into the store. The display comes back the
 * other way, through `changed` and sync, which rebuilds state_ and passes it to the child widgets.
 * The button's handler compares its check with state_, so sync has to replace state_ before it
 * sets the check. look_ moves between 0 and 1 to blend the tile's colours while the tool switches.
 */
#include "ui/settings/MenuBarToolTile.h"

#include "store/UsageStore.h"
#include "ui/kit/FittedLabel.h"
#include "ui/kit/FocusMark.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ToolIcon.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsSpring.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Applies to the tile's own fill and border; the labels are child widgets and paint themselves at
// full strength.
constexpr double kDimmed = 0.55;

// The tile's switch: icon, name and status, and the check symbol; its whole row takes clicks.
// Checkable, so that screen readers hear a check box that is checked while the tool is shown.
class TileButton : public QAbstractButton {
public:
    explicit TileButton(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // Sets only what paintEvent draws. The button's checked flag is separate, and sync sets it on
    // its own.
    void setCheck(const QString& symbol, const QColor& colour) {
        symbol_ = symbol;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 20-wide square at the right edge, centred in height. The row's right margin of 28
        // keeps the words 8 clear of it.
        const QRectF check(width() - 20, (height() - 20) / 2.0, 20, 20);
        Symbols::draw(painter, symbol_, check, colour_);
        if (hasFocus()) {
            FocusMark::paint(painter, QRectF(rect()), 6, palette());
        }
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString symbol_;
    QColor colour_;
};

}  // namespace

bool MenuBarToolTile::hasNumbers(const UsageStore& store, const QString& toolId) {
    const std::optional<ProviderReport> report = store.report(toolId);
    if (report && !report->limits.isEmpty()) {
        return true;
    }
    // A paused tool counts as having numbers even when its report is missing or has no bars, so it
    // can still be shown or hidden.
    return store.pausedTools().contains(toolId);
}

MenuBarToolTile::State MenuBarToolTile::state(const UsageStore& store, const ToolInfo& tool) {
    State s;
    s.hasNumbers = hasNumbers(store, tool.id);
    s.hidden = store.hiddenTools().contains(tool.id);
    s.scrollMode = store.menuBarStyle() == MenuBarStyle::oneTool;
    const QString hideHelp =
        QStringLiteral("Hide ") + tool.name + QStringLiteral(" from the tray and panel");
    const QString showHelp =
        QStringLiteral("Show ") + tool.name + QStringLiteral(" in the tray and panel");
    // Tested before `hidden`, so a hidden tool without numbers asks for a login instead of
    // offering to be shown. Scroll mode changes only the status wording of the other two cases,
    // not their help or symbol.
    if (!s.hasNumbers) {
        s.status = QStringLiteral("Not connected — log in from Tools");
        s.help =
            QStringLiteral("Log in to ") + tool.name + QStringLiteral(" from the Tools page first");
        s.symbol = QStringLiteral("circle");
    } else if (s.hidden) {
        s.status = s.scrollMode ? QStringLiteral("Skipped") : QStringLiteral("Hidden");
        s.help = showHelp;
        s.symbol = QStringLiteral("circle");
    } else {
        s.status = s.scrollMode ? QStringLiteral("In scroll list") : QStringLiteral("Shown");
        s.help = hideHelp;
        s.symbol = QStringLiteral("checkmark.circle.fill");
    }
    return s;
}

MenuBarToolTile::MenuBarToolTile(const ToolInfo& tool, UsageStore& store, QWidget* parent)
    : QWidget(parent), tool_(tool), store_(store) {
    setObjectName(QStringLiteral("tile:") + tool.id);
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    button_ = new TileButton(this);
    button_->setAccessibleName(tool_.name);
    auto* row = new QHBoxLayout(button_);
    row->setContentsMargins(0, 0, 28, 0);
    row->setSpacing(10);
    icon_ = new ToolIcon(tool_, 28, button_);
    // The icon and both labels let the mouse through, so a click on them reaches the button
    // beneath.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon_);
    auto* words = new QVBoxLayout;
    words->setSpacing(1);
    auto* name = new FittedLabel(tool_.name, button_);
    name->setFont(KitFont::font(12, KitFont::Weight::semibold));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    words->addWidget(name);
    // "Not connected — log in from Tools" wraps rather than widening the page.
    status_ = new FittedLabel(button_);
    status_->setWordWrap(true);
    status_->setFont(KitFont::font(11));
    status_->setForegroundRole(QPalette::PlaceholderText);
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    words->addWidget(status_);
    row->addLayout(words, 1);
    column->addWidget(button_);
    // Not `clicked`: a screen reader's "Toggle" toggles the button without a click. The store
    // answers every write with `changed`, and sync then sets the check to what the store holds;
    // that toggle finds the tool already so and writes nothing.
    connect(button_, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked != state_.active()) {
            toggle();
        }
    });

    picker_ = new SegmentedPicker(
        {QStringLiteral("Session"), QStringLiteral("Weekly"), QStringLiteral("Both")}, this);
    picker_->setAccessibleName(tool_.name + QStringLiteral(" number"));
    column->addWidget(picker_);
    connect(picker_, &SegmentedPicker::activated, this, [this](int index) {
        // Segments and metrics are matched by position, so Session, Weekly and Both have to stand
        // in the same order as this list. An index outside the list is ignored.
        const QList<ToolMetric> metrics = SettingsEnums::allToolMetrics();
        if (index >= 0 && index < metrics.size()) {
            setMetric(metrics[index]);
        }
    });

    // Set before the first sync, which then finds no change of `active`: the tile appears in its
    // final look instead of springing into it.
    state_ = state(store_, tool_);
    look_ = state_.active() ? 1 : 0;
    connect(&store_, &UsageStore::changed, this, &MenuBarToolTile::sync);
    sync();
}

void MenuBarToolTile::toggle() {
    // Reads the store afresh rather than trusting state_, so the choice rests on what is stored
    // now. `hidden` is a working copy that keeps the other tools' ids; nothing changes until
    // setHiddenTools.
    const State now = state(store_, tool_);
    QSet<QString> hidden = store_.hiddenTools();
    if (now.hasNumbers && !now.hidden) {
        hidden.insert(tool_.id);
    } else {
        // A tool without numbers also comes here, so toggling never hides it. Removing an id that
        // isn't in the set leaves the set as it was.
        hidden.remove(tool_.id);
    }
    store_.setHiddenTools(hidden);
}

void MenuBarToolTile::setMetric(ToolMetric metric) {
    // The whole map is read, changed and written back; insert replaces an earlier entry of this
    // tool.
    QMap<QString, QString> metrics = store_.toolMetrics();
    metrics.insert(tool_.id, SettingsEnums::rawValue(metric));
    store_.setToolMetrics(metrics);
}

void MenuBarToolTile::sync() {
    // Taken before state_ is replaced, since the comparison below needs the old value to decide
    // whether to animate.
    const bool wasActive = state_.active();
    state_ = state(store_, tool_);
    status_->setText(state_.status);
    button_->setToolTip(state_.help);
    button_->setEnabled(state_.hasNumbers);
    const QList<ToolMetric> metrics = SettingsEnums::allToolMetrics();
    picker_->setCurrentIndex(int(metrics.indexOf(store_.metric(tool_.id))));
    // Even while out of sight the picker keeps the stored metric as its index, so it is right when
    // another style brings it back.
    picker_->setVisible(!state_.scrollMode);
    picker_->setEnabled(state_.hasNumbers && !state_.hidden);
    // A tool can lose its numbers while the pointer rests on the tile. No leave event comes then,
    // so the hover is dropped here.
    if (!state_.hasNumbers) {
        hover_ = false;
    }
    if (wasActive != state_.active()) {
        // Passes the present look_ as the start, so a tool switched back at 0.4 goes on from there
        // rather than jumping to an end. The icon is either grey or not, so it flips as look_
        // crosses 0.5.
        SettingsSpring::animate(this, "look", look_, state_.active() ? 1 : 0, [this](double v) {
            look_ = v;
            icon_->setGreyed(look_ < 0.5);
            update();
        });
    } else {
        // Also serves the first sync, when no animation runs to set the icon.
        icon_->setGreyed(!state_.active());
    }
    static_cast<TileButton*>(button_)->setCheck(
        state_.symbol, state_.active()
                           ? SettingsColors::accent(*this)
                           : SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.5));
    update();
    // Last: the button tells screen readers of a change of its check, and the tile shows the
    // change by then.
    button_->setChecked(state_.active());
}

void MenuBarToolTile::enterEvent(QEnterEvent* event) {
    // A tile that can't be switched doesn't light up under the pointer.
    hover_ = state_.hasNumbers;
    update();
    QWidget::enterEvent(event);
}

void MenuBarToolTile::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

void MenuBarToolTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Holds back a value beyond either end, which could push a colour component out of the 0 to 1
    // that setRgbF takes.
    const double t = std::clamp(look_, 0.0, 1.0);
    const QColor accent = SettingsColors::accent(*this);
    const QColor secondary = SettingsColors::secondary(*this);
    // Blends every component in a straight line, opacity included: between 0.05 off and 0.07 on, t
    // = 0.5 gives 0.06.
    auto mix = [t](const QColor& on, const QColor& off) {
        QColor c;
        c.setRgbF(float(off.redF() + (on.redF() - off.redF()) * t),
                  float(off.greenF() + (on.greenF() - off.greenF()) * t),
                  float(off.blueF() + (on.blueF() - off.blueF()) * t),
                  float(off.alphaF() + (on.alphaF() - off.alphaF()) * t));
        return c;
    };
    const QColor fill = mix(SettingsColors::withOpacity(accent, hover_ ? 0.12 : 0.07),
                            SettingsColors::withOpacity(secondary, hover_ ? 0.10 : 0.05));
    const QColor border =
        mix(SettingsColors::withOpacity(accent, 0.45), SettingsColors::withOpacity(secondary, 0.2));
    // The pen is 1 wide and centred on the outline, so half a unit of inset keeps the whole border
    // inside the widget.
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A tool without numbers can't be switched: its tile is dimmed (its switch and picker are
    // disabled and draw themselves so), but not the line that says what to do, which still
    // has to read.
    painter.setOpacity(dimmed() ? kDimmed : 1);
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(tile, 10, 10);
}
