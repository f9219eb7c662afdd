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

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kKeepRunningKey = QStringLiteral("keepAntigravityRunning");

// The option rows, each known by its key for as long as it is offered.
const QString kPauseKey = QStringLiteral("pause");
const QString kInAppKey = QStringLiteral("inApp");
const QString kClaudeSourceKey = QStringLiteral("claudeSource");
const QString kCodexSourceKey = QStringLiteral("codexSource");
const QString kAntigravitySourceKey = QStringLiteral("antigravitySource");
const QString kKeepRunningRowKey = QStringLiteral("keepRunning");

// The Codex picker's items, in order.
const QList<ToolSource> kCodexSources{ToolSource::website, ToolSource::local,
                                      ToolSource::automatic};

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

// The first control inside `row` that Tab stops at.
QWidget* firstStop(QWidget& row) {
    for (QWidget* each : row.findChildren<QWidget*>()) {
        const bool hidden = each->isHidden() && each->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if ((each->focusPolicy() & Qt::TabFocus) != 0 && each->isEnabled() && !hidden) {
            return each;
        }
    }
    return nullptr;
}

}  // namespace

ToolCardDetails::ToolCardDetails(const ToolInfo& tool, UsageStore& store,
                                 const SettingsServices& services, const ToolCardFacts& facts,
                                 QWidget* parent)
    : QWidget(parent), tool_(tool), store_(store), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 6);
    column->setSpacing(0);
    setFont(KitFont::font(12));
    sync(facts);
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

// Everything the limit rows show, so a store change that alters none of it keeps them as they
// are.
QString ToolCardDetails::limitsShape(const ToolCardFacts& facts) const {
    QStringList parts{QString::number(store_.showsLeft())};
    if (facts.hasNumbers()) {
        for (const LimitBar& bar : facts.report->limits) {
            parts << bar.id << bar.label << percentKey(bar.percent) << resetCellText(bar, store_);
        }
    }
    return parts.join(QChar(0x1f));
}

QStringList ToolCardDetails::optionKeys(const ToolCardFacts& facts) const {
    const QString& id = tool_.id;
    QStringList keys;
    if (ToolCardRules::offersPause(facts)) {
        keys << kPauseKey;
    }
    const bool logInIsInApp = services_.opensInAppWindow && services_.opensInAppWindow(id);
    if (!ToolCardRules::connectionState(facts).isConnected() && !logInIsInApp &&
        (id == ToolIds::claude || id == ToolIds::codex || id == ToolIds::cursor)) {
        keys << kInAppKey;
    }
    if (id == ToolIds::claude) {
        keys << kClaudeSourceKey;
    } else if (id == ToolIds::codex) {
        keys << kCodexSourceKey;
    } else if (id == ToolIds::gemini) {
        keys << kAntigravitySourceKey << kKeepRunningRowKey;
    }
    return keys;
}

void ToolCardDetails::sync(const ToolCardFacts& facts) {
    const QString shape = limitsShape(facts);
    if (shape != limitsShape_) {
        limitsShape_ = shape;
        if (limits_ != nullptr) {
            drop(limits_);
            limits_ = nullptr;
        }
        if (facts.hasNumbers()) {
            limits_ = makeLimitRows(facts.report->limits);
        }
    }
    const QStringList keys = optionKeys(facts);
    for (auto it = options_.begin(); it != options_.end();) {
        if (keys.contains(it.key())) {
            ++it;
        } else {
            drop(it.value());
            it = options_.erase(it);
        }
    }
    QList<QWidget*> shown;
    if (limits_ != nullptr) {
        shown << limits_;
    }
    for (const QString& key : keys) {
        QWidget*& row = options_[key];
        if (row == nullptr) {
            row = makeOption(key);
        }
        shown << row;
    }
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (int i = 0; i < shown.size(); ++i) {
        if (column->indexOf(shown[i]) != i) {
            column->removeWidget(shown[i]);
            column->insertWidget(i, shown[i]);
        }
    }
    showValues(facts);
}

QList<QWidget*> ToolCardDetails::rows() const {
    QList<QWidget*> shown;
    for (int i = 0; i < layout()->count(); ++i) {
        shown << layout()->itemAt(i)->widget();
    }
    return shown;
}

void ToolCardDetails::drop(QWidget* row) {
    // A control that goes away with the focus would hand it along the tab chain, as if the user
    // had pressed Tab (the sidebar would then show a keyboard mark nobody asked for): the focus
    // goes to the control that takes the row's place, else the one before it, else waits here.
    QWidget* focused = window()->focusWidget();
    if (focused != nullptr && row->isAncestorOf(focused)) {
        const QList<QWidget*> shown = rows();
        const qsizetype at = shown.indexOf(row);
        QWidget* heir = this;
        for (qsizetype i : {at + 1, at - 1}) {
            if (QWidget* stop = i >= 0 && i < shown.size() ? firstStop(*shown[i]) : nullptr) {
                heir = stop;
                break;
            }
        }
        heir->setFocus(Qt::OtherFocusReason);
    }
    layout()->removeWidget(row);
    row->hide();
    row->deleteLater();
}

QWidget* ToolCardDetails::makeLimitRows(const QList<LimitBar>& bars) {
    auto* row = new QWidget(this);
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* grid = new QWidget(row);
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
    int line = 0;
    for (const LimitBar& bar : bars) {
        // Readers pass labels through from outside; they are shown as they are.
        QLabel* label = plainLabel(bar.label, grid);
        label->setWordWrap(true);
        label->setFixedWidth(labelWidth);
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        cells->addWidget(label, line, 0, Qt::AlignLeft | Qt::AlignVCenter);
        cells->addWidget(new LimitRowBar(bar.percent, colour, grid), line, 1);
        QLabel* percent = plainLabel(LimitBar::percentText(bar.percent, left), grid);
        percent->setObjectName(QStringLiteral("percent"));
        percent->setFont(KitFont::font(12, KitFont::Weight::semibold));
        cells->addWidget(percent, line, 2, Qt::AlignRight | Qt::AlignVCenter);
        QLabel* reset = plainLabel(resetCellText(bar, store_), grid);
        reset->setObjectName(QStringLiteral("reset"));
        reset->setFont(KitFont::font(11));
        reset->setForegroundRole(QPalette::PlaceholderText);
        reset->setFixedWidth(resetWidth);
        reset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cells->addWidget(reset, line, 3);
        ++line;
    }
    cells->setColumnStretch(1, 1);
    stack->addWidget(grid);
    stack->addWidget(new SettingsDivider(Qt::Horizontal, row));
    return row;
}

QWidget* ToolCardDetails::makeOption(const QString& key) {
    const QString& id = tool_.id;
    // Each row with the line under it, so that the two come and go together.
    auto* withLine = new QWidget(this);
    withLine->setObjectName(QStringLiteral("option:") + key);
    QWidget* row = nullptr;
    if (key == kPauseKey) {
        auto* pause = new SettingsSwitch;
        pause->setObjectName(QStringLiteral("pause"));
        pause->setAccessibleName(QStringLiteral("Pause checking"));
        connect(pause, &QAbstractButton::clicked, this, &ToolCardDetails::pauseChosen);
        row = optionRow(QStringLiteral("Pause checking"), pause, withLine);
        row->setToolTip(QStringLiteral(
            "Stop reading this tool for now. You stay logged in; turn off to resume."));
    } else if (key == kInAppKey) {
        QPushButton* inApp =
            SettingsButton::make(QStringLiteral("Use In-App Window Instead"), false);
        connect(inApp, &QPushButton::clicked, this, [this, id] { store_.showLogin(id); });
        row = optionRow(QStringLiteral("Log In opens your default browser"), inApp, withLine);
    } else if (key == kClaudeSourceKey) {
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("claudeSource"));
        picker->setAccessibleName(QStringLiteral("Source"));
        picker->setFixedWidth(190);
        const QList<ClaudeSource> sources = SettingsEnums::allClaudeSources();
        for (ClaudeSource source : sources) {
            picker->addItem(SettingsEnums::rawValue(source));
        }
        connect(picker, qOverload<int>(&QComboBox::activated), this, [this, sources](int index) {
            if (index >= 0 && index < sources.size() && sources[index] != store_.claudeSource()) {
                store_.setClaudeSource(sources[index]);
            }
        });
        row = optionRow(QStringLiteral("Source"), picker, withLine);
    } else if (key == kCodexSourceKey) {
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("codexSource"));
        picker->setAccessibleName(QStringLiteral("Source"));
        picker->setFixedWidth(190);
        // The labels are the picker's own; the stored texts are the sources' raw values.
        picker->addItems(
            {SiteLabels::chatgpt, QStringLiteral("Codex app"), QStringLiteral("Automatic")});
        connect(picker, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (index >= 0 && index < kCodexSources.size() &&
                kCodexSources[index] != store_.source(ToolIds::codex)) {
                store_.setSource(kCodexSources[index], ToolIds::codex);
            }
        });
        row = optionRow(QStringLiteral("Source"), picker, withLine);
    } else if (key == kAntigravitySourceKey) {
        row = new AntigravityGoogleRow(services_.google, store_, withLine);
    } else if (key == kKeepRunningRowKey) {
        auto* keep = new SettingsSwitch;
        keep->setObjectName(QStringLiteral("keepRunning"));
        keep->setAccessibleName(QStringLiteral("Keep Antigravity running"));
        keep->setToolTip(QStringLiteral(
            "Starts Antigravity with Meterwick when it isn't running, so its numbers can be read"));
        Defaults& defaults = store_.environment().defaults;
        connect(keep, &QAbstractButton::clicked, this, [this, &defaults](bool on) {
            defaults.setBoolean(kKeepRunningKey, on);
            if (on && services_.keepAntigravityRunningIfWanted) {
                services_.keepAntigravityRunningIfWanted();
            }
            // The store keeps no copy of this setting; every view that shows it redraws.
            emit store_.changed();
        });
        row = optionRow(QStringLiteral("Keep Antigravity running"), keep, withLine);
    }
    Q_ASSERT(row != nullptr);
    auto* stack = new QVBoxLayout(withLine);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(row);
    stack->addWidget(new SettingsDivider(Qt::Horizontal, withLine));
    return withLine;
}

// The values of the options kept: set without a signal of the user's, so nothing is written, and
// only a value that changed is announced.
void ToolCardDetails::showValues(const ToolCardFacts& facts) {
    if (auto* pause = control<SettingsSwitch>(kPauseKey)) {
        pause->setChecked(facts.paused);
    }
    if (auto* keep = control<SettingsSwitch>(kKeepRunningRowKey)) {
        keep->setChecked(store_.environment().defaults.boolean(kKeepRunningKey).value_or(false));
    }
    if (auto* picker = control<QComboBox>(kClaudeSourceKey)) {
        picker->setCurrentIndex(
            int(SettingsEnums::allClaudeSources().indexOf(store_.claudeSource())));
    }
    if (auto* picker = control<QComboBox>(kCodexSourceKey)) {
        picker->setCurrentIndex(int(kCodexSources.indexOf(store_.source(ToolIds::codex))));
    }
}
