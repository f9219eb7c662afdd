#pragma once

#include "model/ProviderReport.h"
#include "ui/kit/Pace.h"
#include "ui/kit/Sparkline.h"

#include <QWidget>

#include <optional>

class Clock;
class UsageHistory;

// The pace block under a tool's card: whether its first limit lasts until the reset, and, once
// the samples allow a prediction, the chart of the window with "Session start" and the reset
// time beneath. It keeps nothing between paints: the history is read at each one. A report
// without bars shows nothing (and takes no height).
class PaceView : public QWidget {
    Q_OBJECT
public:
    PaceView(const UsageHistory& history, Clock& clock, QWidget* parent = nullptr);

    void setReport(const ProviderReport& report);

    // What the block says now, read afresh.
    std::optional<Pace> currentPace() const;
    QString currentText() const;
    bool showsChart() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Sparkline::Data chartData() const;
    QRectF chartRect() const;

    const UsageHistory& history_;
    Clock& clock_;
    std::optional<ProviderReport> report_;
    std::optional<double> hoverX_;
    bool laidOutWithChart_ = false;
};
