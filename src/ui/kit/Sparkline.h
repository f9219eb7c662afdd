#pragma once

#include "store/UsageHistory.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The chart of a limit's recent samples over the five hours before its reset: a dashed limit
// line at 100 %, the usage line with the area under it, a mark at now, and under the pointer the
// nearest sample's read-out.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QList<UsageSample> samples;  // oldest first
        std::optional<QDateTime> reset;
        QColor color;
        QDateTime now;
    };

    // `source` is asked at every paint, so the chart always shows the history as it is.
    explicit Sparkline(std::function<Data()> source, QWidget* parent = nullptr);

    // The plotted window: the five hours before the reset; without a reset, from the first
    // sample to now.
    struct Window {
        QDateTime start;
        double seconds = 1;  // at least 1
    };
    static Window window(const Data& data);
    // Where a moment falls across the window, 0…1.
    static double fraction(const Window& window, const QDateTime& t);
    // The samples as points of a w × h chart: 100 % on the top edge, 0 % on the bottom; shares
    // outside 0…100 (or not numbers, which count as 0) stay on the edges.
    static QList<QPointF> points(const Data& data, double w, double h);
    // The index of the point nearest to `x`; the earlier one on a tie. Nothing without points.
    static std::optional<int> nearest(const QList<QPointF>& points, double x);
    // The read-out's centre across a chart of width `w`: the point's x, kept 34 from each side.
    static double readoutCentreX(double pointX, double w);
    // "42% used"; "–% used" for a share that is not a number.
    static QString readoutText(double pct);

    // Draws the chart into `chart`; the read-out floats above its top edge.
    static void paint(QPainter& painter, const QRectF& chart, const Data& data,
                      std::optional<double> hoverX, bool darkLook);

    // Room above the chart for the read-out and the "limit" word.
    static constexpr int kHeadroom = 32;
    static constexpr int kChartHeight = 40;

    std::optional<double> hoverX() const { return hoverX_; }
    QSize sizeHint() const override { return QSize(240, kHeadroom + kChartHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF chartRect() const;

    std::function<Data()> source_;
    std::optional<double> hoverX_;
};

// Keeps screen readers off a widget: the chart says nothing the pace row does not.
void hideFromAccessibility(QWidget& widget);
