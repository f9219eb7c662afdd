#include "services/ReportFields.h"

#include "platform/CloudDatabase.h"

#include <QFile>
#include <QSysInfo>

namespace {

QString orQuestionMark(const QString& text) {
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// The model as the firmware names it; readable by every user, no root needed.
QString productName() {
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("Mac");
    }
    const QString name = QString::fromUtf8(file.read(256)).trimmed();
    return name.isEmpty() ? QStringLiteral("Mac") : name;
}

}  // namespace

ReportFields ReportFields::current() {
    return ReportFields{orQuestionMark(QString::fromUtf8(MW_APP_VERSION)),
                        orQuestionMark(QString::fromUtf8(MW_APP_BUILD)),
                        QSysInfo::prettyProductName(), productName()};
}

void ReportFields::addTo(CloudRecord& record) const {
    record.fields.insert(QStringLiteral("appVersion"), appVersion);
    record.fields.insert(QStringLiteral("build"), build);
    record.fields.insert(QStringLiteral("os"), os);
    record.fields.insert(QStringLiteral("device"), device);
}
