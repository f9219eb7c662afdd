#include "ui/kit/ToolTipText.h"

#include <QTextDocument>

QString toolTipText(const QString& plain) {
    if (plain.isEmpty()) {
        return {};
    }
    return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
}
