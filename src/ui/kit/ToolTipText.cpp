/*
 * Turns plain words into rich text through Qt's own escaping; empty input returns early because
 * the conversion would wrap even that in markup.
 */
#include "ui/kit/ToolTipText.h"

#include <QTextDocument>
#include <QWidget>

QString toolTipText(const QString& plain) {
    if (plain.isEmpty()) {
        return {};
    }
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget& widget, const QString& plain) {
    widget.setToolTip(toolTipText(plain));
    widget.setAccessibleDescription(plain);
}
