/*
 * Builds a settings page whose swatch buttons write the chosen look to the defaults and then call
 * apply_. The switch decides whether one group bound to a single key is shown or two groups with a
 * key each. Flipping it rebuilds the groups from the defaults, while a click on a swatch only
 * re-marks the buttons of its own group. The buttons carry a drawn copy of the choice in a dynamic
 * property, read from the defaults when a group is built. Storing comes before apply_, which takes
 * no argument and so can't be told the new look.
 */
#include "ui/settings/AppearancePage.h"

#include "platform/Defaults.h"
#include "ui/kit/ChoiceAccess.h"
#include "ui/kit/ClearScroll.h"
#include "ui/kit/FocusMark.h"
#include "ui/settings/AppearanceSwatch.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/ViewSetting.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kAll = QStringLiteral("appAppearance");
const QString kSeparate = QStringLiteral("appearanceSeparate");
const QString kPanel = QStringLiteral("appearancePanel");
const QString kWindows = QStringLiteral("appearanceWindows");
// The dynamic property that links Choice with the static isSelected, which is handed a plain
// QAbstractButton because Choice is private to this file.
const char* const kSelected = "selected";

// A swatch with its name under it, drawn as chosen or not; readers hear a radio button.
class Choice final : public QAbstractButton, public ChoiceAccess {
public:
    Choice(AppAppearance kind, bool selected, QWidget* parent)
        : QAbstractButton(parent), kind_(kind) {
        // Set directly and not through setChosen, so that building a group announces nothing to
        // screen readers.
        setProperty(kSelected, selected);
        setText(SettingsEnums::rawValue(kind));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Swatch, gap and one line of text. With a font 16 high the hint is 120 × 104. paintEvent uses
    // the same 78 and 8 to place the name, so the numbers must change together.
    QSize sizeHint() const override { return {120, 78 + 8 + fontMetrics().height() + 2}; }

    bool isChosen() const override { return property(kSelected).toBool(); }
    void choose() override { click(); }
    // Does nothing when the state stays the same, so re-marking a whole group repaints and
    // announces just the buttons that flipped: the old choice and the new one.
    void setChosen(bool chosen) {
        if (chosen != isChosen()) {
            setProperty(kSelected, chosen);
            update();
            announceChosen(this);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF swatch(0, 0, 120, 78);
        AppearanceSwatch::paint(painter, kind_, swatch);
        const bool selected = property(kSelected).toBool();
        const double width = selected ? 3 : 1;
        const QColor border =
            selected ? SettingsColors::accent(*this)
                     : SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.3);
        painter.setPen(QPen(border, width));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the pen's width to keep the
        // outline inside the swatch. For the chosen width of 3 that is 1.5 on each side, and the
        // radius drops from 10 to 8.5.
        painter.drawRoundedRect(swatch.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                                10 - width / 2, 10 - width / 2);
        // Inside the outline, so that it shows beside the chosen one's.
        if (hasFocus()) {
            FocusMark::paint(painter, swatch.adjusted(width, width, -width, -width), 10 - width,
                             palette());
        }
        QFont label = font();
        label.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(label);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, 78 + 8, 120, height() - 86), Qt::AlignHCenter | Qt::AlignTop,
                         text());
    }

private:
    AppAppearance kind_;
};

}  // namespace

AppearancePage::AppearancePage(Defaults& defaults, std::function<void()> apply, QWidget* parent)
    : QWidget(parent),
      defaults_(defaults),
      apply_(std::move(apply)),
      separate_(new SettingsSwitch) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);
    auto* scroll = ClearScroll::column(content, this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Appearance"), content);
    QFont large = font();
    large.setPointSizeF(large.pointSizeF() * 2);
    large.setBold(true);
    title->setFont(large);
    header->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Light, Dark, or match your desktop."), content);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(subtitle);
    column->addLayout(header);

    auto* switchRow = new QHBoxLayout;
    // The switch was made in the initialiser list, before content existed, so it gets its parent
    // here.
    separate_->setParent(content);
    separate_->setObjectName(kSeparate);
    switchRow->addWidget(separate_);
    auto* separateLabel =
        new QLabel(QStringLiteral("Choose separately for the tray panel and Settings"), content);
    separateLabel->setBuddy(separate_);
    separate_->setAccessibleName(separateLabel->text());
    switchRow->addWidget(separateLabel);
    switchRow->addStretch();
    column->addLayout(switchRow);
    // rebuildGroups reads this key from the defaults, so the binding has to store the new value
    // before it calls back. The callback also uses groups_, which is created further down, so it
    // must not run during the binding itself.
    ViewBinding::bind(separate_, BoolSetting(defaults_, kSeparate, false), [this](bool on) {
        // Nothing is copied back on switching off: the single key keeps the value it had, and the
        // two separate ones stay stored until the next switch on overwrites them.
        if (on) {
            // Both separate choices start from the single one.
            const QString all = defaults_.string(kAll).value_or(QStringLiteral("System"));
            defaults_.setString(kPanel, all);
            defaults_.setString(kWindows, all);
        }
        rebuildGroups();
        apply_();
    });

    // A layout of its own holds the groups' place in the page, so rebuildGroups can add to it
    // without knowing an index in the column.
    groups_ = new QVBoxLayout;
    groups_->setSpacing(18);
    column->addLayout(groups_);
    column->addStretch();
    rebuildGroups();
}

// Builds a row of choices bound to `key`. The key is also the first part of each button's object
// name, followed by a hyphen and the raw value, which is how choice finds it. The returned box has
// no parent yet; the caller's layout takes it over.
QWidget* AppearancePage::group(const QString& title, const QString& key) {
    auto* box = new QWidget;
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, box);
        QFont headline = label->font();
        headline.setBold(true);
        label->setFont(headline);
        column->addWidget(label);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // An unset key counts as System. A stored text that matches no raw value leaves the group
    // without a chosen button.
    const QString stored = defaults_.string(key).value_or(QStringLiteral("System"));
    for (AppAppearance kind : SettingsEnums::allAppearances()) {
        const QString raw = SettingsEnums::rawValue(kind);
        auto* button = new Choice(kind, stored == raw, box);
        button->setObjectName(key + QLatin1Char('-') + raw);
        // Two groups offer the same three names: readers hear which group each belongs to.
        button->setAccessibleDescription(title);
        // Holding `box` as a plain pointer works because the button is its child and can't be
        // clicked once the box is gone.
        connect(button, &QAbstractButton::clicked, this, [this, box, key, raw] {
            defaults_.setString(key, raw);
            // The same buttons show the new choice: the one just chosen keeps the focus.
            for (Choice* choice : box->findChildren<Choice*>()) {
                choice->setChosen(choice->objectName() == key + QLatin1Char('-') + raw);
            }
            apply_();
        });
        row->addWidget(button);
    }
    row->addStretch();
    column->addLayout(row);
    return box;
}

// Replaces the whole group box with one that fits the stored switch. The old box is hidden first
// because deleteLater waits for the event loop, and until then both would be visible.
void AppearancePage::rebuildGroups() {
    if (groupBox_) {
        groupBox_->hide();
        groupBox_->deleteLater();
    }
    groupBox_ = new QWidget(this);
    auto* column = new QVBoxLayout(groupBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    if (defaults_.boolean(kSeparate).value_or(false)) {
        column->addWidget(group(QStringLiteral("Tray panel"), kPanel));
        column->addWidget(group(QStringLiteral("Settings & welcome"), kWindows));
    } else {
        column->addWidget(group({}, kAll));
    }
    // Adding the box to the layout also moves it from the page to the widget that the layout
    // belongs to.
    groups_->addWidget(groupBox_);
}

QAbstractButton* AppearancePage::choice(const QString& key, AppAppearance kind) const {
    if (!groupBox_) {
        return nullptr;
    }
    // Searches the current box alone: a replaced one may still await deletion with buttons of the
    // same names.
    return groupBox_->findChild<QAbstractButton*>(key + QLatin1Char('-') +
                                                  SettingsEnums::rawValue(kind));
}

// Null gives false, so the result of choice can be passed straight in.
bool AppearancePage::isSelected(const QAbstractButton* choice) {
    return choice && choice->property(kSelected).toBool();
}
