/*
 * Shows the recommendation that BestTool::choose makes from the reports as one line with a symbol,
 * on the card that CardFrame paints. setReports stores the choice and asks for a repaint only when
 * it differs; text, symbol and painting then all read that stored choice, so they agree with each
 * other. An absent choice switches all three to the invitation.
 */
#include "ui/panel/BestToolHeadline.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kPixels = 12.5;
constexpr double kPaddingX = 12;
constexpr double kPaddingY = 9;
constexpr double kSpacing = 8;

}  // namespace

BestToolHeadline::BestToolHeadline(QWidget* parent) : CardFrame(10, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BestToolHeadline::setReports(const QList<ProviderReport>& reports) {
    std::optional<BestTool> best = BestTool::choose(reports);
    // Presence is compared first, so the fields are read only when both sides hold a value; two
    // absent choices count as the same.
    const bool same = best.has_value() == best_.has_value() &&
                      (!best || (best->id == best_->id && best->name == best_->name &&
                                 best->left == best_->left && best->critical == best_->critical &&
                                 best->contenders == best_->contenders));
    if (same) {
        return;
    }
    best_ = std::move(best);
    setAccessibleName(text());
    update();
}

QString BestToolHeadline::text() const {
    return best_ ? best_->before() + best_->name + best_->after()
                 : QStringLiteral("Connect a tool to see your usage");
}

QString BestToolHeadline::symbol() const {
    if (!best_) {
        return QStringLiteral("circle.dashed");
    }
    return best_->critical ? QStringLiteral("exclamationmark.triangle.fill")
                           : QStringLiteral("arrow.right.circle.fill");
}

QSize BestToolHeadline::sizeHint() const {
    const double line = QFontMetricsF(KitFont::font(kPixels)).height();
    // The width is only a hint, since the policy lets the card expand. The height is one line,
    // padding above and below, and the shadow's room: a line of 15 gives 33 before the shadow.
    return {200, int(std::ceil(line + 2 * kPaddingY)) + kShadowRoom.top() + kShadowRoom.bottom()};
}

void BestToolHeadline::paintEvent(QPaintEvent* event) {
    CardFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = cardRect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const QFont regular = KitFont::font(kPixels);
    const QFont bold = KitFont::font(kPixels, KitFont::Weight::bold);
    const QFontMetricsF metrics(regular);
    const double iconSide = metrics.height() * 0.95;
    const QRectF icon(inner.left(), inner.center().y() - iconSide / 2, iconSide, iconSide);

    QColor iconColor = KitColors::textFaint.resolve(*this);
    if (best_) {
        iconColor = best_->critical ? KitColors::statusRed : KitColors::toolAccentColor(best_->id);
    }
    Symbols::draw(painter, symbol(), icon, iconColor);

    // Drawn as three runs, never as markup: the name comes from the data.
    double x = icon.right() + kSpacing;
    // Centres the font's ascent and descent on the card: with centre 20, ascent 12 and descent 3
    // the baseline is 24.5, and the text spans 12.5 to 27.5.
    const double baseline = inner.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    // Each run draws at x and then moves x past what it drew, so the calls must follow reading
    // order. A run gets only the room left before the right edge: with x at 100 and the edge at
    // 180, a long name is cut to at most 80, and once x reaches the edge later runs are skipped.
    auto run = [&](const QString& text, const QFont& font, const QColor& color) {
        if (text.isEmpty() || x >= inner.right()) {
            return;
        }
        const QFontMetricsF m(font);
        const QString shown = m.elidedText(text, Qt::ElideRight, inner.right() - x);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(x, baseline), shown);
        x += m.horizontalAdvance(shown);
    };
    if (!best_) {
        run(text(), regular, KitColors::textMuted.resolve(*this));
        return;
    }
    const QColor secondary = KitColors::textSecondary.resolve(*this);
    run(best_->before(), regular, secondary);
    run(best_->name, bold, KitColors::textPrimary.resolve(*this));
    run(best_->after(), regular, secondary);
}
