#include "platform/linux/XdgWorkspace.h"

#include "platform/Paths.h"
#include "platform/linux/DesktopEntry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

bool XdgWorkspace::openUrl(const QUrl& url) {
    // Qt hands the address to xdg-open and says whether it could be started.
    return QDesktopServices::openUrl(url);
}

QStringList XdgWorkspace::applicationFolders() {
    QStringList folders{Paths::dataHome() + QStringLiteral("/applications")};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) {
            folders.append(QDir::cleanPath(dir) + QStringLiteral("/applications"));
        }
    }
    return folders;
}

std::optional<QString> XdgWorkspace::locate(const QString& entry) const {
    if (entry.endsWith(QLatin1String(".desktop")) && !entry.contains(QLatin1Char('/'))) {
        for (const QString& folder : applicationFolders()) {
            const QString path = folder + QLatin1Char('/') + entry;
            if (QFileInfo::exists(path)) {
                return path;
            }
        }
        return std::nullopt;
    }
    QString path = entry;
    if (path.startsWith(QLatin1String("~/"))) {
        path = Paths::home() + path.mid(1);
    }
    if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return path;
}

void XdgWorkspace::launch(const QString& location, bool activate) {
    Q_UNUSED(activate);
    QStringList command = location.endsWith(QLatin1String(".desktop"))
                              ? DesktopEntry::execCommandOfFile(location)
                              : QStringList{location};
    if (command.isEmpty()) {
        return;
    }
    QProcess process;
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.setWorkingDirectory(Paths::home());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Our own activation token, if we were started with one, belongs to us.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    process.setProcessEnvironment(environment);
    process.startDetached();
}

QStringList XdgWorkspace::runningPrograms() const {
    QStringList programs;
    const uint me = ::getuid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        name.toUInt(&isPid);
        if (!isPid) {
            continue;
        }
        const QString folder = proc.filePath(name);
        if (QFileInfo(folder).ownerId() != me) {
            continue;
        }
        const QString executable = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
        if (!executable.isEmpty()) {
            programs.append(executable);
        }
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray first = cmdline.read(4096).split('\0').constFirst();
            if (!first.isEmpty()) {
                programs.append(QString::fromLocal8Bit(first));
            }
        }
    }
    return programs;
}
