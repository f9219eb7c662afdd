/*
 * Builds all the card's parts once in the constructor and refills them from a stored copy of the
 * values. setValues takes a new report, redoes badges, rows, captions and token totals, and then
 * moves the fade if staleness changed. tick changes only the stored time and words the rows and
 * captions again. Rows are kept and reused from one report to the next, and rowsOpacity_ is the
 * shared record of how faded they are, written by the animation and read for each new row.
 */
#include "ui/panel/ProviderCard.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/Motion.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TokenCount.h"
#include "ui/panel/Badge.h"
#include "ui/panel/CaptionLine.h"
#include "ui/panel/LimitBarRow.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/PanelTexts.h"
#include "ui/panel/ToolGlyph.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kPadding = 14;

Badge::Look planLook(const QString& toolId) {
    QColor fill = KitColors::toolAccentColor(toolId);
    fill.setAlphaF(0.15f);
    // The tool's colour on a tint of itself, shaded as every coloured text is so that it reads.
    return {9.5,
            true,
            QMarginsF(5, 1.5, 5, 1.5),
            -1,
            {fill, fill},
            std::nullopt,
            KitColors::readableText(KitColors::toolAccentColor(toolId))};
}

Badge::Look viaLook() {
    return {10.5,
            false,
            QMarginsF(7, 2.5, 7, 2.5),
            4,
            KitColors::panelBackground,
            KitColors::cardBorder,
            KitColors::textMuted};
}

// Adds an icon and label pair to `row` and returns only the label, since its text changes with
// each report while the icon stays as it is.
PanelLabel* compactLabel(const QString& symbol, QWidget* parent, QHBoxLayout* row) {
    auto* icon = new SymbolView(symbol, 11, KitColors::textFaint, parent);
    auto* label = new PanelLabel(11, KitFont::Weight::regular, KitColors::textFaint, parent);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(3);
    pair->addWidget(icon);
    pair->addWidget(label);
    row->addLayout(pair);
    return label;
}

}  // namespace

ProviderCard::ProviderCard(std::function<QString(const QDateTime&)> resetText,
                           std::function<void(const QString&)> onOpen, QWidget* parent)
    : CardFrame(14, parent), resetText_(std::move(resetText)), onOpen_(std::move(onOpen)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins(kPadding, kPadding, kPadding, kPadding) + kShadowRoom);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    icon_ = new ToolGlyph(22, this);
    name_ = new PanelLabel(13, KitFont::Weight::semibold, KitColors::textPrimary, this);
    name_->setFont(KitFont::font(13, KitFont::Weight::semibold, -0.2));
    // The tool's name (one of ours, short) stays whole; the plan and via badges give way.
    name_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // No tool is known yet, so the look is made for an empty id; setValues puts the real tool's
    // look in its place.
    plan_ = new Badge(planLook(QString()), this);
    open_ =
        new SymbolButton(QStringLiteral("arrow.up.right.square"), 14, KitColors::textMuted, this);
    via_ = new Badge(viaLook(), this);
    header->addWidget(icon_);
    header->addWidget(name_);
    header->addWidget(plan_);
    header->addStretch(1);
    header->addWidget(open_);
    header->addWidget(via_);
    layout->addLayout(header);
    // The id comes from the values held at the time of the click, so the button follows the card
    // from tool to tool.
    connect(open_, &QAbstractButton::clicked, this, [this] {
        if (onOpen_) {
            onOpen_(values_.report.id);
        }
    });

    staleCaption_ = new CaptionLine(11, this);
    layout->addWidget(staleCaption_);

    // The rows have a box of their own so that a report without limits can hide them together, and
    // the outer layout then leaves no gap for them.
    rowsBox_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(10);
    layout->addWidget(rowsBox_);

    errorLine_ = new CaptionLine(11, this);
    layout->addWidget(errorLine_);

    counting_ = new CaptionLine(11, this);
    layout->addWidget(counting_);
    tokens_ = new QWidget(this);
    auto* tokenRow = new QHBoxLayout(tokens_);
    tokenRow->setContentsMargins(0, 2, 0, 0);
    tokenRow->setSpacing(10);
    today_ = compactLabel(QStringLiteral("sun.max"), tokens_, tokenRow);
    week_ = compactLabel(QStringLiteral("calendar"), tokens_, tokenRow);
    tokenRow->addStretch(1);
    layout->addWidget(tokens_);

    // Stale numbers fade the rows to half in 0.4 s (ease in and out); their words only as far
    // as they still read.
    fade_ = Motion::animation(this, 1, 0.5, 400, Motion::easeInOut());
    // Storing the opacity as well as passing it on lets a row created in the middle of a fade
    // start at the same strength as its neighbours.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        rowsOpacity_ = value.toDouble();
        for (LimitBarRow* row : std::as_const(rows_)) {
            row->setFade(rowsOpacity_);
        }
    });
}

// Hidden spare rows stay at the end of rows_, so only the leading ones in use are returned: after
// a report with three limits and then one with two, rows_ holds three and this gives the first
// two.
QList<LimitBarRow*> ProviderCard::rows() const {
    return rows_.mid(0, values_.report.limits.size());
}

void ProviderCard::setValues(const Values& values) {
    // Both flags describe the previous values and must be read before values_ is overwritten. An
    // empty id means that no report has been shown so far.
    const bool wasStale = values_.stale;
    const bool first = values_.report.id.isEmpty();
    values_ = values;
    const ProviderReport& r = values_.report;
    setAccessibleName(r.name);

    icon_->setTool(r.id);
    name_->display(r.name);
    plan_->setLook(planLook(r.id));
    plan_->setText(values_.plan.value_or(QString()));
    // A plan that is present but empty hides the badge just as a missing one does; the via badge
    // below follows the same rule.
    plan_->setVisible(values_.plan.has_value() && !values_.plan->isEmpty());
    plan_->setAccessibleName(values_.plan ? *values_.plan + QStringLiteral(" plan") : QString());
    open_->setVisible(bool(onOpen_));
    open_->setHelp(QStringLiteral("Open ") + r.name);
    via_->setText(values_.via.value_or(QString()));
    via_->setVisible(values_.via.has_value() && !values_.via->isEmpty());

    fillRows();
    fillCaptions();

    // The counting line shows until the tokens are loaded. The totals also need the report to be
    // available, so a loaded but unavailable report shows neither.
    counting_->displayBusy(r.tokensLoaded ? QString() : QStringLiteral("Counting tokens…"),
                           KitColors::textMuted);
    tokens_->setVisible(r.tokensLoaded && r.available);
    if (r.tokensLoaded && r.available) {
        today_->display(QStringLiteral("Today ") + formatTokenCount(r.today.tokens));
        week_->display(QStringLiteral("7 days ") + formatTokenCount(r.week.tokens));
    }

    const double target = values_.stale ? 0.5 : 1.0;
    // The fade is touched only for the first report or when staleness flips; a further report of
    // the same kind leaves a running fade alone.
    if (first || wasStale != values_.stale) {
        fade_->stop();
        if (animated_ && !first && isVisible()) {
            // Starts from the present opacity, not from an end: numbers that turn fresh when the
            // rows are at 0.7 rise from 0.7 to 1 without a jump.
            fade_->setStartValue(rowsOpacity_);
            fade_->setEndValue(target);
            fade_->start();
        } else {
            // Jumps straight to the target. Both ends are set to it so that the animation rests
            // there as well.
            fade_->setStartValue(target);
            fade_->setEndValue(target);
            fade_->setCurrentTime(fade_->duration());
            rowsOpacity_ = target;
            // The animation reports a value only when it differs from the last one, so the signal
            // is sent by hand to make sure that the rows get the target.
            emit fade_->valueChanged(target);
        }
    }
}

void ProviderCard::fillRows() {
    const QList<LimitBar>& bars = values_.report.limits;
    // Rows are only ever added, up to the largest number of limits seen; the loop below hides
    // those that the present report doesn't need.
    while (rows_.size() < bars.size()) {
        auto* row = new LimitBarRow(rowsBox_);
        row->setFade(rowsOpacity_);
        rowsLayout_->addWidget(row);
        rows_.append(row);
    }
    const QColor tint = KitColors::toolAccentColor(values_.report.id);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        LimitBarRow* row = rows_[i];
        if (i < bars.size()) {
            const LimitBar& bar = bars[i];
            // resetText_ is called without a check, so it must hold a function whenever a bar has
            // a reset time. A bar without one gets an empty text.
            row->setBar(bar, tint, values_.showsLeft,
                        bar.resetsAt ? resetText_(*bar.resetsAt) : QString());
            row->show();
        } else {
            row->hide();
        }
    }
    rowsBox_->setVisible(!bars.isEmpty());
}

void ProviderCard::fillCaptions() {
    // The caption waits while a refresh is running and needs a time to count the age from. The
    // fade goes by staleness alone, so rows can be faded with no caption above them.
    const bool showStale = values_.stale && !values_.refreshing && values_.updatedAt;
    staleCaption_->display(
        QStringLiteral("clock.badge.exclamationmark"),
        showStale ? PanelTexts::staleCaption(*values_.updatedAt, values_.now) : QString(),
        KitColors::readableText(KitColors::statusOrange));

    const ProviderReport& r = values_.report;
    // Without an error the line is cleared. With bars still on show, the error is a quiet note
    // that they are saved numbers; with none, it is all there is to tell and gets the warning
    // colour.
    if (!r.limitsError) {
        errorLine_->display(QString(), QString(), KitColors::textMuted);
    } else if (!r.limits.isEmpty()) {
        errorLine_->display(QStringLiteral("clock"),
                            QStringLiteral("Last saved numbers · ") + *r.limitsError,
                            KitColors::textMuted);
    } else {
        errorLine_->display(QStringLiteral("exclamationmark.triangle.fill"), *r.limitsError,
                            KitColors::readableText(KitColors::statusOrange));
    }
}

// The time must be stored first, as fillCaptions measures the age against it. Rows are refilled
// because their countdown texts are worded anew at each call of resetText_.
void ProviderCard::tick(const QDateTime& now) {
    values_.now = now;
    fillRows();
    fillCaptions();
}
