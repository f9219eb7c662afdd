/*
 * Opens URLs, finds and starts applications, and lists the programs the user is running. URLs go
 * to xdg-open where it is installed and to Qt otherwise. locate() turns a desktop entry's name or
 * a path into the path of an existing file, the form launch() can start. Nothing is kept between
 * calls: the environment, the folders and /proc are read anew each time.
 */
#include "platform/linux/XdgWorkspace.h"

#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/linux/DesktopEntry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <utility>

#include <unistd.h>

bool XdgWorkspace::openUrl(const QUrl& url) {
    // Started by us rather than by Qt, which would hand xdg-open our environment as it is now.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return QDesktopServices::openUrl(url);
    }
    return ChildProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

// True only means that a start was tried; a failure is told through `noBrowser`, at most once.
// Without xdg-open there is no process to watch, so the result is all the caller gets and
// `noBrowser` is not called.
bool XdgWorkspace::openUrlAndWatch(const QUrl& url, std::function<void()> noBrowser) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return openUrl(url);
    }
    // No parent, and never deleted before it ends: xdg-open may run the browser itself until
    // the browser quits, and deleting a running QProcess would kill it.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    ChildProcess::prepare(*process);
    // Both handlers below copy `fail`, so the callback sits behind a shared pointer: emptying it
    // before the call empties it for both. The check also lets a caller pass an empty function.
    auto once = std::make_shared<std::function<void()>>(std::move(noBrowser));
    const auto fail = [once] {
        if (*once) {
            std::exchange(*once, nullptr)();
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, fail](int code, QProcess::ExitStatus status) {
                         // A browser that xdg-open ran and the user closed may end any way; only
                         // xdg-open's own failures (no browser, the browser refused) count.
                         if (status == QProcess::NormalExit && code != 0) {
                             fail();
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, fail](QProcess::ProcessError error) {
                         // A process that never started sends no finished(), so it is deleted
                         // here. A crash is followed by finished(), which does the deleting.
                         if (error == QProcess::FailedToStart) {
                             fail();
                             process->deleteLater();
                         }
                     });
    // Started only now that both handlers are connected, so that a failure reported at once is not
    // missed.
    process->start();
    return true;
}

// The order is the precedence: the user's own folder first, then the system's in the order listed.
// Empty and relative parts are dropped, so "/opt/share::share" adds only
// "/opt/share/applications".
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

// A bare name such as "foo.desktop" is searched in the application folders, and the first match
// wins, so a user's entry hides the system's of the same name. Anything else must be an absolute
// path or start with "~/"; a bare "foo" finds nothing.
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
        // mid(1) drops only the tilde: "~/bin/foo" becomes the home folder followed by "/bin/foo".
        path = Paths::home() + path.mid(1);
    }
    if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return path;
}

void XdgWorkspace::launch(const QString& location, bool activate) {
    Q_UNUSED(activate);
    // A desktop entry gives a program and its arguments; any other file is itself the program,
    // without arguments. An empty command must be caught before takeFirst(), which needs an
    // element.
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
    ChildProcess::prepare(process);
    // Detached, the program outlives this local QProcess, whose destructor would kill a child
    // begun with start().
    process.startDetached();
}

// A process can add two entries, its executable's path and the name it was started by, so the list
// may hold duplicates, and names that aren't full paths. One that ends during the scan simply adds
// less or nothing.
QStringList XdgWorkspace::runningPrograms() const {
    QStringList programs;
    const uint me = ::getuid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        // Only the folders with a numeric name are processes; /proc has others, such as "sys".
        name.toUInt(&isPid);
        if (!isPid) {
            continue;
        }
        const QString folder = proc.filePath(name);
        // Other users' processes don't count, and their exe links are normally not readable
        // anyway.
        if (QFileInfo(folder).ownerId() != me) {
            continue;
        }
        const QString executable = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
        if (!executable.isEmpty()) {
            programs.append(executable);
        }
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            // The arguments are separated by zero bytes: "foo\0--bar\0" gives "foo". An empty
            // file, as a kernel thread has, still splits into one empty element, so constFirst()
            // has something to take.
            const QByteArray first = cmdline.read(4096).split('\0').constFirst();
            if (!first.isEmpty()) {
                programs.append(QString::fromLocal8Bit(first));
            }
        }
    }
    return programs;
}
