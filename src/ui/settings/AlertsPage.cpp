/*
 * Builds the page of alert switches, two warning levels and a button that starts the desktop's
 * notification settings. The switches are bound straight to the defaults, while a level goes from
 * its stepper through warnChanged or criticalChanged, which store it, push the other level when
 * the two meet or cross, and end in afterLevelChange. The level rules compare what the defaults
 * hold, but the labels print what the steppers hold, so both have to be up to date before
 * refreshTexts runs. showing_ tells the page's own stepper changes from the user's.
 */
#include "ui/settings/AlertsPage.h"

#include "platform/Defaults.h"
#include "platform/Workspace.h"
#include "services/AlertManager.h"
#include "store/UsageStore.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TextTint.h"
#include "ui/settings/GroupedForm.h"
#include "ui/settings/LevelStepper.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/ViewSetting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Each key is also the object name of its stepper, so findChild can look a stepper up by the key
// it stores.
const QString kWarnKey = QStringLiteral("alertWarnLevel");
const QString kCriticalKey = QStringLiteral("alertCriticalLevel");
constexpr double kWarnDefault = 80;
constexpr double kCriticalDefault = 90;
// The ranges overlap from 50 to 95, so the two levels can meet and one then has to push the other.
// The limits leave room for that: a first level of 95 pushes the second to 99, and a second level
// of 50 pushes the first to 45.
constexpr double kWarnMin = 30, kWarnMax = 95, kCriticalMin = 50, kCriticalMax = 99;

QString percent(double level) {
    // The fraction is cut off, not rounded: 82.7 shows as 82%.
    return QString::number(static_cast<qint64>(std::trunc(level))) + QLatin1Char('%');
}

// A row of a symbol, a text and a control on the right.
// A row of a symbol, a text and a control on the right, as tall as the section's other rows.
QWidget* row(QWidget* parent, const QString& symbol, QLabel* text, QWidget* control,
             const KitColors::Dynamic& colour = KitColors::textPrimary) {
    auto* content = new QWidget(parent);
    content->setMinimumHeight(34);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    if (!symbol.isEmpty()) {
        auto* icon = new SymbolView(symbol, 15, colour, content);
        // The icon is decoration: it stays out of the tab order and lets clicks through to the
        // row.
        icon->setFocusPolicy(Qt::NoFocus);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
    }
    text->setWordWrap(true);
    text->setFont(KitFont::font(13));
    // The stretch gives the text the spare width to wrap in and keeps the control at the right
    // edge.
    line->addWidget(text, 1);
    if (control) {
        line->addWidget(control);
        // Named by its row's words for a screen reader (they may change: refreshTexts).
        text->setBuddy(control);
        control->setAccessibleName(text->text());
    }
    return content;
}

}  // namespace

AlertsPage::AlertsPage(UsageStore& store, Services services, QWidget* parent)
    : QWidget(parent), store_(store), services_(services) {
    Defaults& defaults = store_.environment().defaults;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new GroupedForm(this);
    outer->addWidget(form);

    GroupedSection* notifications = form->addSection(QStringLiteral("Notifications"));
    const auto addSwitch = [&](GroupedSection* section, const QString& key, const QString& symbol,
                               QLabel* text, std::function<void(bool)> changed = {}) {
        auto* toggle = new SettingsSwitch(section);
        // toggle() finds the switch again by this name, so a key may be used for one switch only.
        toggle->setObjectName(key);
        ViewBinding::bind(toggle, BoolSetting(defaults, key, true), std::move(changed));
        section->addRow(row(section, symbol, text, toggle));
    };
    // Both labels are still empty when their rows are built, and so are the accessible names
    // copied from them; refreshTexts fills in both once the steppers exist.
    warnLabel_ = new QLabel(notifications);
    criticalLabel_ = new QLabel(notifications);
    const auto evaluate = [this](bool) {
        if (services_.alerts) {
            services_.alerts->evaluate(store_.reports());
        }
    };
    addSwitch(notifications, QStringLiteral("alertAt80"),
              QStringLiteral("chart.line.uptrend.xyaxis"), warnLabel_);
    addSwitch(notifications, QStringLiteral("alertAt90"),
              QStringLiteral("exclamationmark.triangle.fill"), criticalLabel_);
    addSwitch(notifications, QStringLiteral("alertOnReset"), QStringLiteral("arrow.clockwise"),
              new QLabel(QStringLiteral("Tell me when a limit resets"), notifications));
    // What a reset-soon notice waits for depends on this switch, so the waiting ones are
    // scheduled or dropped at once.
    addSwitch(notifications, QStringLiteral("alertResetSoon"), QStringLiteral("clock"),
              new QLabel(QStringLiteral("Resets in 30 minutes"), notifications), evaluate);
    notifications->setFooter(
        QStringLiteral("Each alert is sent once per limit window, for every connected tool."));

    // The section is built whether or not it is needed; refreshTexts shows or hides it.
    auto* denied = form->addSection();
    auto* deniedText = new QLabel(
        QStringLiteral("Notifications can't be shown: no notification service is running on "
                       "this desktop."),
        denied);
    deniedText->setWordWrap(true);
    TextTint::apply(deniedText, KitColors::readableText(KitColors::systemOrange));
    denied->addRow(row(denied, QStringLiteral("exclamationmark.triangle.fill"), deniedText, nullptr,
                       {KitColors::systemOrange, KitColors::systemOrange}));
    denied->setObjectName(QStringLiteral("permissionSection"));
    permission_ = denied;

    GroupedSection* levels = form->addSection(QStringLiteral("Warning levels"));
    warn_ = new LevelStepper(kWarnMin, kWarnMax, 5, levels);
    critical_ = new LevelStepper(kCriticalMin, kCriticalMax, 1, levels);
    warn_->setObjectName(kWarnKey);
    critical_->setObjectName(kCriticalKey);
    levels->addRow(QStringLiteral("First warning at"), warn_);
    levels->addRow(QStringLiteral("Almost-at-limit warning at"), critical_);
    levels->setFooter(QStringLiteral("The tray ring turns red and blinks at the second level."));
    // The stored levels are shown before the signals are connected, so opening the page writes
    // nothing, even when shownLevel had to fall back to a default.
    setLevel(warn_, warnLevel());
    setLevel(critical_, criticalLevel());
    connect(warn_, &QDoubleSpinBox::valueChanged, this, [this](double level) {
        if (!showing_) {
            warnChanged(level);
        }
    });
    connect(critical_, &QDoubleSpinBox::valueChanged, this, [this](double level) {
        if (!showing_) {
            criticalChanged(level);
        }
    });

    GroupedSection* sound = form->addSection();
    addSwitch(sound, QStringLiteral("alertSound"), {},
              new QLabel(QStringLiteral("Play sound"), sound));
    openSettings_ = new QPushButton(QStringLiteral("Open notification settings…"), sound);
    openSettings_->setObjectName(QStringLiteral("openNotificationSettings"));
    std::optional<QString> program;
    if (services_.workspace) {
        for (const QString& entry : notificationSettingsEntries()) {
            // The assignment is intended: each lookup overwrites program, so the first match ends
            // the loop and program is empty afterwards only if no entry was found.
            if ((program = services_.workspace->locate(entry))) {
                break;
            }
        }
    }
    if (program) {
        auto* buttonRow = new QWidget(sound);
        auto* line = new QHBoxLayout(buttonRow);
        line->setContentsMargins(0, 6, 0, 6);
        line->addWidget(openSettings_);
        line->addStretch();
        sound->addRow(buttonRow);
        // The location is copied into the handler because program ends with the constructor. The
        // workspace is not null here, since only a workspace can have filled program.
        connect(openSettings_, &QPushButton::clicked, this,
                [this, location = *program] { services_.workspace->launch(location, true); });
    } else {
        // The button gets no row in this case, but it exists, so settingsButton() does not return
        // null.
        openSettings_->hide();
    }

    if (services_.permission) {
        connect(services_.permission, &AlertManager::permissionDeniedChanged, this,
                [this](bool) { refreshTexts(); });
    }
    // This comes last because it uses both steppers, the two level switches and the permission
    // section.
    refreshTexts();
}

const QStringList& AlertsPage::notificationSettingsEntries() {
    static const QStringList entries{
        QStringLiteral("xfce4-notifyd-config.desktop"),
        QStringLiteral("gnome-notifications-panel.desktop"),
        QStringLiteral("kcm_notifications.desktop"),
        QStringLiteral("gnome-control-center.desktop"),
        QStringLiteral("systemsettings.desktop"),
    };
    return entries;
}

double AlertsPage::shownLevel(std::optional<double> stored, double minimum, double maximum,
                              double fallback) {
    // NaN needs the isfinite test, since it would pass both range comparisons. The bounds
    // themselves are allowed: for the first level 95 is kept, while 96 gives the default of 80.
    if (!stored || !std::isfinite(*stored) || *stored < minimum || *stored > maximum) {
        return fallback;
    }
    return *stored;
}

SettingsSwitch* AlertsPage::toggle(const QString& key) const {
    // The result is null for a key that no switch was built with. refreshTexts uses it unchecked,
    // so the rows for alertAt80 and alertAt90 must stay.
    return findChild<SettingsSwitch*>(key);
}

double AlertsPage::warnLevel() const {
    return shownLevel(store_.environment().defaults.number(kWarnKey), kWarnMin, kWarnMax,
                      kWarnDefault);
}

double AlertsPage::criticalLevel() const {
    return shownLevel(store_.environment().defaults.number(kCriticalKey), kCriticalMin,
                      kCriticalMax, kCriticalDefault);
}

void AlertsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The permission is asked for again when the page is shown, as a notification service may have
    // started or stopped meanwhile.
    if (services_.permission) {
        services_.permission->refreshPermission();
    }
}

void AlertsPage::setLevel(LevelStepper* stepper, double level) {
    // setValue emits valueChanged before it returns, so the flag has to be up during the call.
    // Without it a pushed level would run its change handler twice, once from the signal and once
    // from the caller.
    showing_ = true;
    stepper->setValue(level);
    showing_ = false;
}

void AlertsPage::warnChanged(double level) {
    // The new level is stored before anything is compared, because criticalChanged reads it back
    // through warnLevel(). With the old value there, the nested call would judge the wrong pair.
    store_.environment().defaults.setNumber(kWarnKey, level);
    if (level >= criticalLevel()) {
        // Raising the first level to 90 while the second is 90 pushes the second to 95; at 95 the
        // sum of 100 is capped to 99. The pushed level is always above the first, so
        // criticalChanged does not push back and the calls end there.
        const double pushed = std::min(level + 5, kCriticalMax);
        setLevel(critical_, pushed);
        criticalChanged(pushed);
    }
    afterLevelChange();
}

void AlertsPage::criticalChanged(double level) {
    store_.environment().defaults.setNumber(kCriticalKey, level);
    // The mirror of warnChanged: lowering the second level to 75 while the first is 80 pushes the
    // first to 70. Levels that are merely close, such as 80 and 81, are left alone.
    if (warnLevel() >= level) {
        const double pushed = std::max(level - 5, kWarnMin);
        setLevel(warn_, pushed);
        warnChanged(pushed);
    }
    // After a push this runs a second time, the nested call having already gone through it with
    // both levels in place.
    afterLevelChange();
}

void AlertsPage::afterLevelChange() {
    refreshTexts();
    // The tray label reads the critical level; the store does not publish these keys itself.
    emit store_.changed();
    if (services_.alerts) {
        services_.alerts->evaluate(store_.reports());
    }
}

void AlertsPage::refreshTexts() {
    // The texts come from the steppers and not from the defaults, so a pushed level must reach its
    // stepper first. The 80 and 90 in the switches' keys are fixed names and do not follow the
    // levels.
    warnLabel_->setText(QStringLiteral("Warn at ") + percent(warn_->value()));
    criticalLabel_->setText(QStringLiteral("Warn at ") + percent(critical_->value()) +
                            QStringLiteral(" — almost at limit"));
    // row() copied the label's text only once, so the accessible names have to be renewed with
    // each new text.
    toggle(QStringLiteral("alertAt80"))->setAccessibleName(warnLabel_->text());
    toggle(QStringLiteral("alertAt90"))->setAccessibleName(criticalLabel_->text());
    // Without a permission service the warning stays hidden.
    permission_->setVisible(services_.permission && services_.permission->permissionDenied());
}
