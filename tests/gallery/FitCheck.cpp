/*
 * Walks a widget tree and reports, as readable lines, where content does not fit: children that
 * reach past their parent, scrolled content wider than its view, and label text that is cut.
 * fitProblems drives it, passing each shown widget to the checks for its type, which append to one
 * shared list; an empty list means nothing was found. The checks read the current geometry and lay
 * nothing out, so the tree must have its final size and layout before the call.
 */
#include "FitCheck.h"

#include "ui/kit/FittedLabel.h"

#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

namespace {

// A pixel of slack for rounding at fractional scales.
constexpr int kSlack = 1;

// Climbs from the widget to the root, prepending each step, so the result reads from the root
// down, as in "QWidget#page/QLabel". The root itself is included.
QString path(const QWidget* widget, const QWidget* root) {
    QStringList parts;
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QString name = w->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : QString::fromLatin1(w->metaObject()->className()) +
                                           QLatin1Char('#') + name);
        if (w == root) {
            break;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// Visibility is asked relative to the root, so the root's own ancestors do not matter. A widget
// without area has nothing to cut.
bool shown(const QWidget* widget, const QWidget* root) {
    return widget->isVisibleTo(root) && widget->width() > 0 && widget->height() > 0;
}

// Scrolled content and its viewport may be any size: their scroll area is checked instead.
bool scrolled(const QWidget* widget) {
    // The content sits two levels below its area: area, viewport, content. The cast of a null
    // grandparent gives null, so the static_cast runs only on a real scroll area.
    const QWidget* parent = widget->parentWidget();
    return parent != nullptr && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) &&
           static_cast<QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
}

void checkScrollArea(const QScrollArea& area, const QWidget* root, QStringList& problems) {
    const QWidget* content = area.widget();
    // Where a horizontal scroll bar may appear, wide content can still be reached; only with the
    // bar always off is the excess lost.
    if (content == nullptr || !shown(&area, root) ||
        area.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        return;
    }
    const int view = area.viewport()->width();
    // A layout's wish and an explicit minimum can differ, so the larger counts. In a 300 px view a
    // need of 301 passes and 302 is reported.
    const int need = std::max(content->minimumSizeHint().width(), content->minimumWidth());
    if (need > view + kSlack || content->width() > view + kSlack) {
        problems << QStringLiteral("%1: content needs %2 px in a %3 px view")
                        .arg(path(&area, root))
                        .arg(std::max(need, content->width()))
                        .arg(view);
    }
}

void checkOverflow(const QWidget& widget, const QWidget* root, QStringList& problems) {
    const QWidget* parent = widget.parentWidget();
    // A child that is a window of its own has its position in screen coordinates, which cannot be
    // compared with its parent's size.
    if (&widget == root || parent == nullptr || widget.isWindow() || scrolled(&widget)) {
        return;
    }
    // right() is the last pixel inside, x + width - 1. In a parent 200 px wide, a child at 0 may
    // be 201 wide (right() is 200); at 202 it is reported. The message adds 1 to give the end past
    // the last pixel.
    if (widget.geometry().right() > parent->width() - 1 + kSlack || widget.x() < -kSlack) {
        problems << QStringLiteral("%1: spans %2..%3 in a parent %4 px wide")
                        .arg(path(&widget, root))
                        .arg(widget.x())
                        .arg(widget.geometry().right() + 1)
                        .arg(parent->width());
    }
    if (widget.geometry().bottom() > parent->height() - 1 + kSlack) {
        problems << QStringLiteral("%1: runs to %2 in a parent %3 px high")
                        .arg(path(&widget, root))
                        .arg(widget.geometry().bottom() + 1)
                        .arg(parent->height());
    }
}

// Follows QLabel's own choice: automatic text counts as markup only if it looks like it.
bool readsAsMarkup(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

void checkLabel(const QLabel& label, const QWidget* root, QStringList& problems) {
    const QString text = label.text();
    if (text.isEmpty()) {
        return;
    }
    if (qobject_cast<const FittedLabel*>(&label) != nullptr) {
        // It ends in "…" by itself; wrapped, it still needs the height of its lines.
        if (label.wordWrap() && label.heightForWidth(label.width()) > label.height() + kSlack) {
            problems << path(&label, root) + QStringLiteral(": wrapped text needs %1 px, has %2")
                                                 .arg(label.heightForWidth(label.width()))
                                                 .arg(label.height());
        }
        return;
    }
    const int margin = label.margin();
    // contentsRect() leaves out the frame and the contents margins but not the label's own margin,
    // which is taken off here.
    const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const QString where =
        path(&label, root) + QStringLiteral(" \"") + text.left(40) + QStringLiteral("\"");
    if (readsAsMarkup(label)) {
        // Markup of the program's own (links, emphasis) is laid out by the text document.
        QTextDocument document;
        document.setDefaultFont(label.font());
        // A text document has a margin of its own by default, which would be added to the ideal
        // width.
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (!label.wordWrap() && document.idealWidth() > room.width() + kSlack) {
            problems << where + QStringLiteral(": cut without an ellipsis");
        }
        return;
    }
    const QFontMetrics metrics = label.fontMetrics();
    if (!label.wordWrap()) {
        int widest = 0;
        // The text is measured line by line, since a line break starts a new line in the label and
        // the widest one decides.
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        if (widest > room.width() + kSlack) {
            problems << where + QStringLiteral(": cut without an ellipsis (%1 px of text in %2 px)")
                                    .arg(widest)
                                    .arg(room.width());
        }
        return;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Wrapping breaks between words, so a single word wider than the room sticks out however many
    // lines there are. The first such word is enough for a report.
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room.width() + kSlack) {
            problems << where + QStringLiteral(": the word \"%1\" is wider than the label")
                                    .arg(word.left(30));
            return;
        }
    }
    // heightForWidth() takes and returns outer sizes, margins included, so it is compared with the
    // whole label and not with the room inside.
    const int needed = label.heightForWidth(label.width());
    if (needed > label.height() + kSlack) {
        problems << where + QStringLiteral(": wrapped text needs %1 px, has %2")
                                .arg(needed)
                                .arg(label.height());
    }
}

}  // namespace

QStringList fitProblems(QWidget& root) {
    QStringList problems;
    // Only a window of fixed width is held to its layout's minimum here, as it cannot be widened
    // to make room.
    if (root.layout() != nullptr && root.maximumWidth() == root.minimumWidth() &&
        root.layout()->minimumSize().width() > root.width() + kSlack) {
        problems << QStringLiteral("%1: content needs %2 px, the window is %3")
                        .arg(path(&root, &root))
                        .arg(root.layout()->minimumSize().width())
                        .arg(root.width());
    }
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren() leaves out the root, which may itself be a label or a scroll area;
    // checkOverflow passes over it.
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!shown(widget, &root)) {
            continue;
        }
        checkOverflow(*widget, &root, problems);
        if (auto* area = qobject_cast<QScrollArea*>(widget)) {
            checkScrollArea(*area, &root, problems);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            checkLabel(*label, &root, problems);
        }
    }
    return problems;
}
