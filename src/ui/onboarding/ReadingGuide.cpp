/*
 * Lays out the legend as a grid of items, each a small painted icon beside a label. The icons are
 * drawing functions that get the palette at each paint, so colours taken from it follow a change
 * of look. The labels get their bold runs from markupToHtml().
 */
#include "ui/onboarding/ReadingGuide.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/RingView.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/WelcomeTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace {

using Draw = std::function<void(QPainter&, const QRectF&, const QPalette&)>;

// The entry's small picture, in a frame 20 points wide.
class GuideIcon : public QWidget {
public:
    // `draw` must hold a function, as paintEvent() calls it without checking.
    GuideIcon(Draw draw, QWidget* parent) : QWidget(parent), draw_(std::move(draw)) {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The picture gets 18 of the 20 points: the point left free on each side keeps smoothed
        // edges from being cut off.
        draw_(painter, QRectF(1, 1, 18, 18), palette());
    }

private:
    Draw draw_;
};

QWidget* item(Draw draw, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new GuideIcon(std::move(draw), row));
    auto* label = new QLabel(ReadingGuide::markupToHtml(text), row);
    // Set outright, so that a text without any bold run is still read as HTML. Its characters were
    // escaped, and as plain text they would show up as entities.
    label->setTextFormat(Qt::RichText);
    label->setFont(KitFont::font(13));
    layout->addWidget(label, 1);
    return row;
}

void symbol(QPainter& painter, const QRectF& box, const QString& name, const QColor& color) {
    // Centres a 12 point square in the box: around the centre (10, 10) it runs from 4 to 16.
    const QRectF square(box.center() - QPointF(6, 6), QSizeF(12, 12));
    Symbols::draw(painter, name, square, color);
}

}  // namespace

ReadingGuide::ReadingGuide(bool withTray, QWidget* parent) : RoundedBox(12, faint(0.06), parent) {
    setObjectName(QStringLiteral("readingGuide"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("HOW TO READ IT"), this);
    heading->setFont(KitFont::font(11, KitFont::Weight::semibold, 0.5));
    heading->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->addWidget(item(
                        [](QPainter& p, const QRectF& box, const QPalette& palette) {
                            // The ring's two colours are the same faint text colour, so this entry
                            // shows the shape alone and leaves colour to the entries after it.
                            QColor track = palette.color(QPalette::WindowText);
                            track.setAlphaF(0.15f);
                            RingView::paint(p, box, 40, 3.5, false, track, track);
                        },
                        WelcomeTexts::guideRing, this),
                    0, 0);
    grid->addWidget(item(
                        [](QPainter& p, const QRectF& box, const QPalette& palette) {
                            QColor track = palette.color(QPalette::WindowText);
                            track.setAlphaF(0.25f);
                            // Moved in by half the line width, 3.5 / 2 = 1.75, so a stroke centred
                            // on the ring's edge stays within the box.
                            const QRectF ring = box.adjusted(1.75, 1.75, -1.75, -1.75);
                            strokeRingTrack(p, ring, track, 3.5);
                            strokeRingArc(p, ring, 0.6, KitColors::weekViolet, 3.5);
                        },
                        WelcomeTexts::guideViolet, this),
                    0, 1);
    grid->addWidget(item(
                        [](QPainter& p, const QRectF& box, const QPalette&) {
                            p.setPen(Qt::NoPen);
                            p.setBrush(KitColors::systemRed);
                            p.drawEllipse(box.center(), 5, 5);
                        },
                        WelcomeTexts::guideRed, this),
                    1, 0);
    grid->addWidget(item(
                        [](QPainter& p, const QRectF& box, const QPalette&) {
                            symbol(p, box, QStringLiteral("clock.fill"), KitColors::systemOrange);
                        },
                        WelcomeTexts::guideClock, this),
                    1, 1);
    if (withTray) {
        // Takes the third row across both columns. Being last, it leaves no gap in the grid when
        // it is missing.
        grid->addWidget(item(
                            [](QPainter& p, const QRectF& box, const QPalette& palette) {
                                symbol(p, box, QStringLiteral("arrow.up.and.down"),
                                       palette.color(QPalette::Highlight));
                            },
                            WelcomeTexts::guideScroll, this),
                        2, 0, 1, 2);
    }
    column->addLayout(grid);
}

// Splitting at the marks puts plain text at even places and bold text at odd ones: "a **b** c"
// gives "a ", "b", " c" and becomes "a <b>b</b> c". With "a **b" the odd part is also the last, so
// no closing mark followed it and its "**" is put back. An empty text gives an empty result.
QString ReadingGuide::markupToHtml(const QString& text) {
    const QStringList parts = text.split(QStringLiteral("**"));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Escaped before the tags are added, so a "<" in the text shows as itself while the <b>
        // tags still work.
        const QString part = parts[i].toHtmlEscaped();
        // Odd parts stand between a pair of marks; an unpaired last mark is shown as it is.
        if (i % 2 == 1 && i + 1 < parts.size()) {
            html += QStringLiteral("<b>") + part + QStringLiteral("</b>");
        } else if (i % 2 == 1) {
            html += QStringLiteral("**") + part;
        } else {
            html += part;
        }
    }
    return html;
}
