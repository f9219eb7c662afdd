/*
 * Draws the pace row and, when a prediction exists, the usage chart beneath it, deriving both from
 * the stored report, the history and the clock at the moment they are needed. `setReport` supplies
 * the report; after that `currentPace` is the single gate through which the text, the size, the
 * painting and the hover test pass. An empty result from it means there is no first limit, so
 * `chartData` and `currentText` may read that limit only once it has returned a value. The layout
 * and the paint can see different histories, which `laidOutWithChart_` reconciles.
 */
#include "ui/kit/PaceView.h"

#include "model/ResetText.h"
#include "platform/Clock.h"
#include "store/UsageHistory.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kRowHeight = 16;
constexpr double kChartTop = kRowHeight + 8;  // the row, then 8 of padding
constexpr double kAxisHeight = 16;

}  // namespace

PaceView::PaceView(const UsageHistory& history, Clock& clock, QWidget* parent)
    : QWidget(parent), history_(history), clock_(clock) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// `updateGeometry` makes the layout read `sizeHint` again, since the new report may add or remove
// the row or the chart; `update` alone would repaint at the old height.
void PaceView::setReport(const ProviderReport& report) {
    report_ = report;
    updateGeometry();
    update();
}

// No value means there is nothing to show, while a `Pace` of kind `notEnoughData` still gets its
// line of text. Callers must keep the two apart.
std::optional<Pace> PaceView::currentPace() const {
    if (!report_ || report_->limits.isEmpty()) {
        return std::nullopt;
    }
    const LimitBar& first = report_->limits.constFirst();
    return pace(first, history_.samples(report_->id, first.resetsAt), clock_.now());
}

QString PaceView::currentText() const {
    const std::optional<Pace> outcome = currentPace();
    return outcome ? paceText(*outcome, report_->limits.constFirst()) : QString();
}

bool PaceView::showsChart() const {
    const std::optional<Pace> outcome = currentPace();
    return outcome && outcome->kind != Pace::Kind::notEnoughData;
}

QSize PaceView::sizeHint() const {
    // Three heights are possible: 0 without a limit, 16 for the row alone, and 24 + the chart's
    // height + 3 + 16 with the chart and its axis labels.
    if (!currentPace()) {
        return QSize(0, 0);
    }
    const double height =
        showsChart() ? kChartTop + Sparkline::kChartHeight + 3 + kAxisHeight : kRowHeight;
    return QSize(240, int(std::ceil(height)));
}

// Requires a report with at least one limit. It reads the history and the clock anew, separately
// from the `currentPace` call that led to it.
Sparkline::Data PaceView::chartData() const {
    const LimitBar& first = report_->limits.constFirst();
    return {history_.samples(report_->id, first.resetsAt), first.resetsAt,
            KitColors::toolAccentColor(report_->id), clock_.now()};
}

QRectF PaceView::chartRect() const {
    return QRectF(0, kChartTop, width(), Sparkline::kChartHeight);
}

void PaceView::paintEvent(QPaintEvent*) {
    const std::optional<Pace> outcome = currentPace();
    if (!outcome) {
        return;
    }
    const bool chart = outcome->kind != Pace::Kind::notEnoughData;
    if (chart != laidOutWithChart_) {
        // The history changed since the layout asked: ask again.
        laidOutWithChart_ = chart;
        // Asking only when the chart appears or disappears keeps painting from requesting a new
        // layout each time. This paint carries on at the present size.
        updateGeometry();
    }
    const bool dark = KitColors::isDark(palette());
    const LimitBar& first = report_->limits.constFirst();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor muted = KitColors::textMuted.resolve(dark);
    const QFont rowFont = KitFont::font(11.5);
    const QFontMetricsF rowMetrics(rowFont);
    // Centres the text's ascent and descent in the row: with an ascent of 11 and a descent of 3
    // the baseline is (16 + 11 - 3) / 2 = 12, so the text spans 1 to 15.
    const double baseline = (kRowHeight + rowMetrics.ascent() - rowMetrics.descent()) / 2;
    const double symbolSide = 13;
    Symbols::draw(painter, QStringLiteral("chart.line.uptrend.xyaxis"),
                  QRectF(0, (kRowHeight - symbolSide) / 2, symbolSide, symbolSide), muted);
    const double textX = symbolSide + 6;
    if (outcome->kind == Pace::Kind::runsOut) {
        // Drawn in two pieces so that only the time is bold. The prefix repeats the one in
        // `paceText`, so both must change together or `currentText` will differ from what is
        // painted.
        const QString prefix = QStringLiteral("At your current speed, runs out at ");
        painter.setPen(KitColors::readableText(KitColors::statusOrange).resolve(*this));
        painter.setFont(rowFont);
        painter.drawText(QPointF(textX, baseline), prefix);
        painter.setFont(KitFont::font(11.5, KitFont::Weight::bold));
        painter.drawText(QPointF(textX + rowMetrics.horizontalAdvance(prefix), baseline),
                         shortTime(outcome->runsOutAt));
    } else {
        painter.setPen(muted);
        painter.setFont(rowFont);
        painter.drawText(QPointF(textX, baseline), paceText(*outcome, first));
    }
    if (!chart) {
        return;
    }
    Sparkline::paint(painter, chartRect(), chartData(), hoverX_, dark);
    const QFont axisFont = KitFont::font(9.5);
    const QFontMetricsF axisMetrics(axisFont);
    const double axisBaseline = chartRect().bottom() + 3 + axisMetrics.ascent();
    painter.setFont(axisFont);
    painter.setPen(KitColors::textFaint.resolve(dark));
    painter.drawText(QPointF(0, axisBaseline), QStringLiteral("Session start"));
    if (first.resetsAt) {
        const QString resets = QStringLiteral("Resets ") + shortTime(*first.resetsAt);
        painter.drawText(QPointF(width() - axisMetrics.horizontalAdvance(resets), axisBaseline),
                         resets);
    }
}

void PaceView::mouseMoveEvent(QMouseEvent* event) {
    const QRectF chart = chartRect();
    // `chartRect` depends on the width alone and exists even while no chart is drawn, hence the
    // `showsChart` test. The stored position is relative to the chart's left edge.
    if (showsChart() && chart.contains(event->position())) {
        hoverX_ = event->position().x() - chart.left();
    } else {
        hoverX_.reset();
    }
    update();
}

void PaceView::leaveEvent(QEvent*) {
    hoverX_.reset();
    update();
}
