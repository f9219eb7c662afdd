/*
 * Gathers the version, build, system and device texts of this copy and writes them into a cloud
 * record under fixed field names.
 */
#include "services/ReportFields.h"

#include "platform/BuildSettings.h"
#include "platform/CloudDatabase.h"

#include <QFile>
#include <QSysInfo>

ReportFields ReportFields::current() {
    // The values are matched to the struct's members by position, so their order must follow its
    // declaration.
    return ReportFields{QString::fromUtf8(BuildSettings::version),
                        QString::number(BuildSettings::buildNumber), QSysInfo::prettyProductName(),
                        deviceName(kProductNameFile)};
}

QString ReportFields::deviceName(const QString& productNameFile) {
    // Readable by every user, no root needed.
    QFile file(productNameFile);
    // At most 256 bytes are read, and trimming drops the line end. A file that can't be opened
    // gives the same empty name as a blank one, so both become "Linux".
    const QString name =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(256)).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

void ReportFields::addTo(CloudRecord& record) const {
    record.fields.insert(QStringLiteral("appVersion"), appVersion);
    record.fields.insert(QStringLiteral("build"), build);
    record.fields.insert(QStringLiteral("os"), os);
    record.fields.insert(QStringLiteral("device"), device);
}
