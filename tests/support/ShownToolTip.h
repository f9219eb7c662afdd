#pragma once

#include <QString>
#include <QTextDocument>

// The words a tooltip puts on screen: tooltips take a text that looks like markup as markup and
// any other text as it is, so this is what the user reads.
inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().trimmed();
}
