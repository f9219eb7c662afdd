#include "ui/settings/ToolCardDetails.h"

#include "model/ResetText.h"

#include "model/SettingsEnums.h"
#include "model/SiteLabels.h"
#include "platform/Defaults.h"
#include "store/UsageStore.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/settings/AntigravityGoogleRow.h"
#include "ui/settings/LimitRowBar.h"
#include "ui/settings/SettingsButton.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsDivider.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/ToolCardRules.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kKeepRunningKey = QStringLiteral("keepAntigravityRunning");

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A row of a label, a flexible space and a control, at least 34 high. The label names the
// control for screen readers too: on this desktop a picker is otherwise announced by its value.
QWidget* optionRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setMinimumHeight(34);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* name = plainLabel(label, row);
    name->setBuddy(control);
    line->addWidget(name);
    line->addStretch(1);
    line->addWidget(control);
    return row;
}

QString percentKey(double percent) {
    return QString::number(percent, 'g', 17);
}

}  // namespace

ToolCardDetails::ToolCardDetails(const ToolInfo& tool, UsageStore& store,
                                 const SettingsServices& services, QWidget* parent)
    : QWidget(parent), tool_(tool), store_(store), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 6);
    column->setSpacing(0);
    setFont(KitFont::font(12));
    sync();
}

QString ToolCardDetails::resetCellText(const LimitBar& bar, const UsageStore& store) {
    if (bar.wasReset.value_or(false)) {
        return QStringLiteral("Reset · full limit");
    }
    if (bar.resetsAt) {
        // The day and time, not the panel's countdown: the details stay open without a timer.
        return ::resetText(*bar.resetsAt, store.environment().clock.now());
    }
    return {};
}

// Everything the rows show, so a store change that alters none of it keeps the controls (and an
// open pop-up) as they are.
QString ToolCardDetails::shape() const {
    const ToolCardFacts facts = ToolCardFacts::read(store_, tool_);
    QStringList parts;
    const ConnectionState state = ToolCardRules::connectionState(facts);
    parts << QString::number(int(state.kind)) << QString::number(facts.paused)
          << QString::number(store_.showsLeft());
    if (facts.report) {
        for (const LimitBar& bar : facts.report->limits) {
            parts << bar.id << bar.label << percentKey(bar.percent) << resetCellText(bar, store_);
        }
    }
    if (tool_.id == ToolIds::claude) {
        parts << SettingsEnums::rawValue(store_.claudeSource());
    } else if (tool_.id == ToolIds::codex) {
        parts << SettingsEnums::rawValue(store_.source(ToolIds::codex));
    } else if (tool_.id == ToolIds::gemini) {
        parts << QString::number(
            store_.environment().defaults.boolean(kKeepRunningKey).value_or(false));
    }
    return parts.join(QChar(0x1f));
}

void ToolCardDetails::sync() {
    const QString now = shape();
    if (now == shape_) {
        return;
    }
    shape_ = now;
    build();
}

void ToolCardDetails::build() {
    // A control that goes away with the focus would hand it along the tab chain, as if the
    // user had pressed Tab (the sidebar would then show a keyboard mark nobody asked for): the
    // focus waits here and goes back to the new control of the same name.
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused != nullptr && isAncestorOf(focused);
    const QString focusedName = hadFocus ? focused->objectName() : QString();
    if (hadFocus) {
        setFocus(Qt::OtherFocusReason);
    }
    QLayout* column = layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const ToolCardFacts facts = ToolCardFacts::read(store_, tool_);
    if (facts.hasNumbers()) {
        addLimitRows(facts.report->limits);
    }
    addOptionRows(ToolCardRules::connectionState(facts), facts.paused);
    if (hadFocus && !focusedName.isEmpty()) {
        for (QWidget* again : findChildren<QWidget*>(focusedName)) {
            if (!again->isHidden()) {
                again->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void ToolCardDetails::addLimitRows(const QList<LimitBar>& bars) {
    auto* grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("limits"));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 12, 0, 12);
    cells->setHorizontalSpacing(12);
    cells->setVerticalSpacing(9);
    const QColor colour = KitColors::toolAccentColor(tool_.id);
    const bool left = store_.showsLeft();
    // The label column is at most 190 wide and the reset column at least 140; both shrink or
    // grow to their longest text so the bars keep the room that is left.
    const QFontMetrics labelMetrics(font());
    const QFontMetrics resetMetrics(KitFont::font(11));
    int labelWidth = 0;
    int resetWidth = 140;
    for (const LimitBar& bar : bars) {
        labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(bar.label) + 4);
        resetWidth =
            std::max(resetWidth, resetMetrics.horizontalAdvance(resetCellText(bar, store_)) + 4);
    }
    labelWidth = std::min(labelWidth, 190);
    int row = 0;
    for (const LimitBar& bar : bars) {
        // Readers pass labels through from outside; they are shown as they are.
        QLabel* label = plainLabel(bar.label, grid);
        label->setWordWrap(true);
        label->setFixedWidth(labelWidth);
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        cells->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        cells->addWidget(new LimitRowBar(bar.percent, colour, grid), row, 1);
        QLabel* percent = plainLabel(LimitBar::percentText(bar.percent, left), grid);
        percent->setObjectName(QStringLiteral("percent"));
        percent->setFont(KitFont::font(12, KitFont::Weight::semibold));
        cells->addWidget(percent, row, 2, Qt::AlignRight | Qt::AlignVCenter);
        QLabel* reset = plainLabel(resetCellText(bar, store_), grid);
        reset->setObjectName(QStringLiteral("reset"));
        reset->setFont(KitFont::font(11));
        reset->setForegroundRole(QPalette::PlaceholderText);
        reset->setFixedWidth(resetWidth);
        reset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cells->addWidget(reset, row, 3);
        ++row;
    }
    cells->setColumnStretch(1, 1);
    layout()->addWidget(grid);
    layout()->addWidget(new SettingsDivider(Qt::Horizontal, this));
}

void ToolCardDetails::addOptionRows(const ConnectionState& state, bool paused) {
    QLayout* column = layout();
    const QString& id = tool_.id;
    auto add = [&](QWidget* row) {
        column->addWidget(row);
        column->addWidget(new SettingsDivider(Qt::Horizontal, this));
    };

    if (state.isConnected() || paused) {
        auto* pause = new SettingsSwitch(this);
        pause->setObjectName(QStringLiteral("pause"));
        pause->setAccessibleName(QStringLiteral("Pause checking"));
        pause->setChecked(paused);
        connect(pause, &QAbstractButton::clicked, this,
                [this, id](bool on) { store_.setPaused(id, on); });
        QWidget* row = optionRow(QStringLiteral("Pause checking"), pause, this);
        row->setToolTip(QStringLiteral(
            "Stop reading this tool for now. You stay logged in; turn off to resume."));
        add(row);
    }

    const bool logInIsInApp = services_.opensInAppWindow && services_.opensInAppWindow(id);
    if (!state.isConnected() && !logInIsInApp &&
        (id == ToolIds::claude || id == ToolIds::codex || id == ToolIds::cursor)) {
        QPushButton* inApp =
            SettingsButton::make(QStringLiteral("Use In-App Window Instead"), false);
        connect(inApp, &QPushButton::clicked, this, [this, id] { store_.showLogin(id); });
        add(optionRow(QStringLiteral("Log In opens your default browser"), inApp, this));
    }

    if (id == ToolIds::claude) {
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("claudeSource"));
        picker->setAccessibleName(QStringLiteral("Source"));
        picker->setFixedWidth(190);
        const QList<ClaudeSource> sources = SettingsEnums::allClaudeSources();
        for (ClaudeSource source : sources) {
            picker->addItem(SettingsEnums::rawValue(source));
        }
        picker->setCurrentIndex(int(sources.indexOf(store_.claudeSource())));
        connect(picker, qOverload<int>(&QComboBox::activated), this, [this, sources](int index) {
            if (index >= 0 && index < sources.size() && sources[index] != store_.claudeSource()) {
                store_.setClaudeSource(sources[index]);
            }
        });
        add(optionRow(QStringLiteral("Source"), picker, this));
    }

    if (id == ToolIds::codex) {
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("codexSource"));
        picker->setAccessibleName(QStringLiteral("Source"));
        picker->setFixedWidth(190);
        // The labels are the picker's own; the stored texts are the sources' raw values.
        const QList<ToolSource> sources{ToolSource::website, ToolSource::local,
                                        ToolSource::automatic};
        picker->addItems(
            {SiteLabels::chatgpt, QStringLiteral("Codex app"), QStringLiteral("Automatic")});
        picker->setCurrentIndex(int(sources.indexOf(store_.source(ToolIds::codex))));
        connect(picker, qOverload<int>(&QComboBox::activated), this, [this, sources](int index) {
            if (index >= 0 && index < sources.size() &&
                sources[index] != store_.source(ToolIds::codex)) {
                store_.setSource(sources[index], ToolIds::codex);
            }
        });
        add(optionRow(QStringLiteral("Source"), picker, this));
    }

    if (id == ToolIds::gemini) {
        add(new AntigravityGoogleRow(services_.google, store_, this));

        auto* keep = new SettingsSwitch(this);
        keep->setObjectName(QStringLiteral("keepRunning"));
        keep->setAccessibleName(QStringLiteral("Keep Antigravity running"));
        keep->setToolTip(QStringLiteral(
            "Starts Antigravity with Meterwick when it isn't running, so its numbers can be read"));
        Defaults& defaults = store_.environment().defaults;
        keep->setChecked(defaults.boolean(kKeepRunningKey).value_or(false));
        connect(keep, &QAbstractButton::clicked, this, [this, &defaults](bool on) {
            defaults.setBoolean(kKeepRunningKey, on);
            if (on && services_.keepAntigravityRunningIfWanted) {
                services_.keepAntigravityRunningIfWanted();
            }
            // The store keeps no copy of this setting; every view that shows it redraws.
            emit store_.changed();
        });
        add(optionRow(QStringLiteral("Keep Antigravity running"), keep, this));
    }
}
