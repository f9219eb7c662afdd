/*
 * Fits plain text to the label's width in one of two ways: a single line is elided from the font's
 * measurements, while wrapped text goes through `layOut`. Height calculation and painting share
 * that layout, so the space reserved matches the lines drawn. Rich text, and single-line text that
 * fits, is left to QLabel.
 */
#include "ui/kit/FittedLabel.h"

#include "ui/kit/ToolTipText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace {

constexpr QChar kEllipsis(0x2026);

bool plain(const QLabel& label) {
    return label.textFormat() == Qt::PlainText;
}

}  // namespace

FittedLabel::FittedLabel(QWidget* parent) : FittedLabel(QString(), parent) {}

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

QRect FittedLabel::textRect() const {
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

double FittedLabel::layOut(QTextLayout& layout, double width) const {
    QString text = this->text();
    // QTextLayout does not break at a newline character, but it does at a line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setText(text);
    layout.setFont(font());
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Margins can leave a zero or negative width; at least one unit keeps the layout usable.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

bool FittedLabel::elided() const {
    // Wrapped, multi-line and non-plain texts never count as elided, so `shownText` returns them
    // whole.
    if (!plain(*this) || wordWrap() || text().contains(QLatin1Char('\n'))) {
        return false;
    }
    return fontMetrics().horizontalAdvance(text()) > textRect().width();
}

QString FittedLabel::shownText() const {
    if (!elided()) {
        return text();
    }
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

QSize FittedLabel::minimumSizeHint() const {
    const QSize natural = QLabel::minimumSizeHint();
    if (!plain(*this)) {
        return natural;
    }
    const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    const int frame = margins.left() + margins.right();
    // A wrapped text keeps a few letters a line; one line keeps room for the ellipsis.
    const int least = wordWrap() ? fontMetrics().averageCharWidth() * 4
                                 : fontMetrics().horizontalAdvance(kEllipsis);
    // A short text asks for no more than it needs: with 28 for four letters, no frame and a size
    // hint of 20, the minimum is 20.
    const int width = std::min(sizeHint().width(), least + frame);
    const int height = wordWrap() ? heightForWidth(width)
                                  : fontMetrics().height() + margins.top() + margins.bottom();
    return QSize(width, std::max(height, 0));
}

int FittedLabel::heightForWidth(int width) const {
    if (!plain(*this) || !wordWrap()) {
        return QLabel::heightForWidth(width);
    }
    const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    QTextLayout layout;
    const double height = layOut(layout, width - margins.left() - margins.right());
    // Rounded up, since a fraction cut off would clip the last line: 30.2 becomes 31 before the
    // margins.
    return int(std::ceil(height)) + margins.top() + margins.bottom();
}

void FittedLabel::paintEvent(QPaintEvent* event) {
    if (!plain(*this) || (!wordWrap() && !elided())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = textRect();
    if (!wordWrap()) {
        // `shownText` is already shortened to this same rectangle, so the style only has to place
        // it.
        style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(),
                              isEnabled(), shownText(), foregroundRole());
        return;
    }
    QTextLayout layout;
    const double height = layOut(layout, area.width());
    double top = area.top();
    // In an area 40 high, a text of 30 starts 5 down when centred and 10 down when at the bottom;
    // otherwise it stays at the top.
    if (alignment() & Qt::AlignVCenter) {
        top += (area.height() - height) / 2;
    } else if (alignment() & Qt::AlignBottom) {
        top += area.height() - height;
    }
    // The layout carries no colour of its own and draws with the painter's pen, so the disabled
    // look must be chosen here.
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

bool FittedLabel::event(QEvent* event) {
    // A tooltip set on the label takes precedence; the full text steps in only when none is set
    // and the line is cut. Elision is checked at hover time, so it follows the current width.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && elided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(text()), this);
        return true;
    }
    return QLabel::event(event);
}
