// The files we keep ourselves but that anything may have damaged: the settings file and the
// cookie record. Every kind of read of every key must hold up.

#include "platform/Defaults.h"
#include "platform/web/CookieRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>

namespace {

void writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    // A damaged file is reported once per load; thousands of runs need no such lines.
    static const auto quiet =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Q_UNUSED(quiet);
    const QString path = dir.filePath(QStringLiteral("suite.json"));
    writeFile(path, data, size);
    {
        Defaults defaults(path);
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QString()}) {
            defaults.contains(key);
            defaults.boolean(key);
            defaults.integer(key);
            defaults.number(key);
            defaults.string(key);
            defaults.stringList(key);
            defaults.data(key);
            defaults.date(key);
            defaults.stringMap(key);
            defaults.dateMap(key);
        }
    }
    // A damaged file was renamed aside: keep the folder from filling up.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile::remove(dir.filePath(name));
    }

    const QString cookies = dir.filePath(QStringLiteral("cookies.json"));
    writeFile(cookies, data, size);
    for (const CookieRecord::Entry& entry : CookieRecord(cookies).entries()) {
        entry.belongsTo(QStringLiteral("claude.ai"));
    }
    QFile::remove(cookies);
    return 0;
}
