/*
 * Plots usage samples over a time window and shows a read-out for the sample nearest the pointer.
 * Each paint asks the source for fresh data; window() sets the time span, fraction() places
 * moments within it, and points() maps samples to chart coordinates. Mouse handlers only record or
 * clear the pointer's x and ask for a repaint, so the hovered sample is looked up anew against
 * current data. The static steps need no widget. The widget also marks itself as hidden from
 * screen readers, through a property that an accessibility factory looks for.
 */
#include "ui/kit/Sparkline.h"

#include "model/LimitBar.h"
#include "model/ResetText.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Pace.h"
#include "ui/kit/PanelCard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Five hours, 5 × 3600, the span used when the reset is known.
constexpr double kWindowSeconds = 18000;

// Presents the widget as invisible, with no role, text or children, so assistive tools have
// nothing to announce.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
};

// Returning null passes the object on, so widgets without the property get their usual interface.
// Qt keeps the interface it has made for an object, so the property has to be set before one is
// first requested.
QAccessibleInterface* hiddenFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property("mwHiddenFromAccessibility").toBool()) {
        return new HiddenAccessible(widget);
    }
    return nullptr;
}

// Scales the colour's own alpha instead of replacing it: 0.5 with a factor of 0.15 gives 0.075.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

}  // namespace

void hideFromAccessibility(QWidget& widget) {
    // A static local is initialised once, so the factory is installed a single time however many
    // widgets are hidden.
    static const bool installed = (QAccessible::installFactory(&hiddenFactory), true);
    Q_UNUSED(installed);
    widget.setProperty("mwHiddenFromAccessibility", true);
}

Sparkline::Sparkline(std::function<Data()> source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)) {
    // Without tracking, Qt sends move events only while a button is held, and the read-out would
    // not follow a hovering pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeadroom + kChartHeight);
    hideFromAccessibility(*this);
}

Sparkline::Window Sparkline::window(const Data& data) {
    if (data.reset) {
        return {data.reset->addSecs(-qint64(kWindowSeconds)), kWindowSeconds};
    }
    // No reset: from the first sample to now (an empty chart has a window of one second).
    const QDateTime start = data.samples.isEmpty() ? data.now : data.samples.constFirst().t;
    // The floor of one second keeps fraction() from dividing by zero when the first sample is from
    // this moment, and from a negative span when it lies ahead of now.
    return {start, std::max(1.0, start.msecsTo(data.now) / 1000.0)};
}

double Sparkline::fraction(const Window& window, const QDateTime& t) {
    // With a reset at 15:00 the window starts at 10:00, so 12:30 gives 9000 / 18000 = 0.5. Moments
    // outside the window land on its edges.
    const double f = window.start.msecsTo(t) / 1000.0 / window.seconds;
    if (!(f > 0)) {
        return 0;
    }
    return std::min(f, 1.0);
}

// Gives one point per sample in the same order, bad values included; paint() relies on this when
// it uses a point's index to find the sample. In a chart 40 high, 25 % lands at y = 30, since y
// grows downwards. Positive infinity counts as 100.
QList<QPointF> Sparkline::points(const Data& data, double w, double h) {
    const Window span = window(data);
    QList<QPointF> points;
    points.reserve(data.samples.size());
    for (const UsageSample& sample : data.samples) {
        // Below 0 would fall under the chart's bottom edge.
        const double pct = std::isfinite(sample.pct) ? std::clamp(sample.pct, 0.0, 100.0)
                                                     : (sample.pct > 0 ? 100.0 : 0.0);
        points.append(QPointF(fraction(span, sample.t) * w, (1 - pct / 100) * h));
    }
    return points;
}

std::optional<int> Sparkline::nearest(const QList<QPointF>& points, double x) {
    std::optional<int> best;
    double bestDistance = 0;
    for (int i = 0; i < points.size(); ++i) {
        const double distance = std::abs(points[i].x() - x);
        // The strict comparison keeps the earlier point on a tie: with points at 10 and 20, an x
        // of 15 gives index 0.
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

double Sparkline::readoutCentreX(double pointX, double w) {
    // In a chart 240 wide the centre stays within 34…206. Below a width of 68 the two limits cross
    // and the right one wins: a width of 60 gives 26. std::clamp would not allow crossed limits.
    return std::min(w - 34, std::max(pointX, 34.0));
}

QString Sparkline::readoutText(double pct) {
    const std::optional<qint64> whole = LimitBar::wholePercent(pct);
    return (whole ? QString::number(*whole) : QStringLiteral("–")) + QStringLiteral("% used");
}

void Sparkline::paint(QPainter& painter, const QRectF& chart, const Data& data,
                      std::optional<double> hoverX, bool dark) {
    const double w = chart.width();
    const double h = chart.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on y = 0 is the 100 % edge and negative y lies in the headroom above the chart.
    painter.translate(chart.topLeft());

    // Limit line at 100 %.
    QPen dashed(KitColors::cardBorder.resolve(dark), 1, Qt::CustomDashLine, Qt::FlatCap,
                Qt::MiterJoin);
    // Dash lengths count in pen widths; at a width of 1 they are three units on, three off.
    dashed.setDashPattern({3, 3});
    painter.setPen(dashed);
    // Half a unit down, so the line of width 1 covers the row from 0 to 1 and does not straddle
    // the top edge.
    painter.drawLine(QPointF(0, 0.5), QPointF(w, 0.5));
    painter.setPen(KitColors::textFaint.resolve(dark));
    const QFont limitFont = KitFont::font(9);
    painter.setFont(limitFont);
    const QFontMetricsF limitMetrics(limitFont);
    painter.drawText(QPointF(w - limitMetrics.horizontalAdvance(QStringLiteral("limit")),
                             -limitMetrics.descent() - 2),
                     QStringLiteral("limit"));

    const QList<QPointF> pts = points(data, w, h);
    if (!pts.isEmpty()) {
        QPainterPath line;
        line.moveTo(pts.constFirst());
        for (int i = 1; i < pts.size(); ++i) {
            line.lineTo(pts[i]);
        }
        QPainterPath area;
        // A separate path from the line, because it runs down to the bottom edge to close;
        // stroking it would outline the sides and the bottom as well.
        area.moveTo(pts.constFirst().x(), h);
        for (const QPointF& p : pts) {
            area.lineTo(p);
        }
        area.lineTo(pts.constLast().x(), h);
        area.closeSubpath();
        painter.fillPath(area, withAlpha(data.color, 0.15));
        painter.setPen(QPen(data.color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
    }

    // Now.
    const double nowX = fraction(window(data), data.now) * w;
    painter.fillRect(QRectF(nowX, 0, 1, h), KitColors::textFaint.resolve(dark));

    if (hoverX) {
        // Without samples there is no nearest point, so hovering over an empty chart draws no
        // read-out.
        if (const std::optional<int> index = nearest(pts, *hoverX)) {
            const QPointF p = pts[*index];
            painter.fillRect(QRectF(p.x(), 0, 1, h),
                             withAlpha(KitColors::textMuted.resolve(dark), 0.5));
            painter.setPen(Qt::NoPen);
            painter.setBrush(data.color);
            painter.drawEllipse(QRectF(p.x() - 3.5, p.y() - 3.5, 7, 7));

            const UsageSample& sample = data.samples[*index];
            const QFont top = KitFont::font(10.5, KitFont::Weight::semibold);
            const QFont bottom = KitFont::font(9.5);
            const QString first = readoutText(sample.pct);
            const QString second = shortTime(sample.t);
            const QFontMetricsF tm(top), bm(bottom);
            const double textW =
                std::max(tm.horizontalAdvance(first), bm.horizontalAdvance(second));
            const double textH = tm.height() + bm.height();
            // Six units of padding on the left and right, three above and below the two lines of
            // text.
            QRectF box(0, 0, textW + 12, textH + 6);
            box.moveCenter(QPointF(readoutCentreX(p.x(), w), -14));
            PanelCard::paintShadow(painter, box, 6, QColor(0, 0, 0, 31), 3, QPointF(0, 1));
            QPainterPath shape;
            shape.addRoundedRect(box, 6, 6);
            painter.fillPath(shape, KitColors::cardBackground.resolve(dark));
            painter.setPen(KitColors::textPrimary.resolve(dark));
            painter.setFont(top);
            painter.drawText(QRectF(box.left(), box.top() + 3, box.width(), tm.height()),
                             Qt::AlignCenter, first);
            painter.setPen(KitColors::textMuted.resolve(dark));
            painter.setFont(bottom);
            painter.drawText(
                QRectF(box.left(), box.top() + 3 + tm.height(), box.width(), bm.height()),
                Qt::AlignCenter, second);
        }
    }
    painter.restore();
}

QRectF Sparkline::chartRect() const {
    return QRectF(0, kHeadroom, width(), kChartHeight);
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The source must hold a callable: calling an empty std::function throws.
    paint(painter, chartRect(), source_(), hoverX_, KitColors::isDark(palette()));
}

void Sparkline::mouseMoveEvent(QMouseEvent* event) {
    // Kept relative to the chart's left edge, the same coordinates as the points.
    hoverX_ = event->position().x() - chartRect().left();
    update();
}

void Sparkline::leaveEvent(QEvent*) {
    hoverX_.reset();
    update();
}
