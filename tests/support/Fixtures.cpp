/*
 * Loads test data whole from the folder that the `MW_FIXTURES` string literal names.
 */
#include "Fixtures.h"

#include <QFile>

QByteArray fixture(const QString& path) {
    QFile file(QStringLiteral(MW_FIXTURES "/") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("Missing fixture %s", qPrintable(file.fileName()));
    }
    return file.readAll();
}
