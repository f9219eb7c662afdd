#include "platform/linux/AutostartLoginItem.h"

#include "platform/HomeFile.h"
#include "platform/SafeFile.h"
#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

AutostartLoginItem::AutostartLoginItem(QString folder, QString program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

QString AutostartLoginItem::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString AutostartLoginItem::currentProgram() {
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    return appImage.isEmpty() ? QCoreApplication::applicationFilePath() : appImage;
}

QString AutostartLoginItem::path() const {
    return folder_ + QLatin1Char('/') + kFileName;
}

QStringList AutostartLoginItem::launchCommand() const {
    if (program_.contains(QLatin1Char('%'))) {
        // nice with no change of priority passes the path on as it stands. env would read a
        // path holding "=" as a setting, and a shell needs a "$" that systemd's generator does
        // not read as the desktop entry format says.
        return {QStringLiteral("nice"), QStringLiteral("-n"), QStringLiteral("0"), program_};
    }
    return {program_};
}

QByteArray AutostartLoginItem::contents() const {
    return QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Meterwick\nExec=") +
           DesktopEntry::execValue(launchCommand()).toUtf8() + QByteArrayLiteral("\n");
}

bool AutostartLoginItem::isOurs(const QByteArray& contents) const {
    const QStringList command = DesktopEntry::execCommand(contents);
    if (!command.isEmpty() && command.first() == program_) {
        return true;
    }
    const QStringList launch = launchCommand();
    // Earlier versions started a path holding "%" through env.
    const QStringList throughEnv{QStringLiteral("env"), program_};
    return command.mid(0, launch.size()) == launch ||
           (program_.contains(QLatin1Char('%')) && command.mid(0, 2) == throughEnv);
}

std::optional<QByteArray> AutostartLoginItem::readEntry() const {
    // Anything may stand at its name: a pipe would hang the read, a link to a device fill the
    // memory.
    return HomeFile::read(path(), HomeFile::kEntryLimit, HomeFile::Links::followOwn);
}

bool AutostartLoginItem::isEnabled() const {
    const std::optional<QByteArray> read = readEntry();
    if (!read) {
        return false;
    }
    const QByteArray& entry = *read;
    const auto isTrue = [&](const QString& key) {
        return DesktopEntry::value(entry, key).value_or(QString()).toLower() ==
               QLatin1String("true");
    };
    const auto isFalse = [&](const QString& key) {
        return DesktopEntry::value(entry, key).value_or(QString()).toLower() ==
               QLatin1String("false");
    };
    return isOurs(entry) && !isTrue(QStringLiteral("Hidden")) &&
           !isFalse(QStringLiteral("X-GNOME-Autostart-enabled"));
}

std::optional<QString> AutostartLoginItem::registerItem() {
    if (program_.contains(QLatin1Char('\\'))) {
        return QStringLiteral(
            "Meterwick can't open at login while its path contains a backslash (\\). Move or "
            "rename it, then try again.");
    }
    errno = 0;
    if (!QDir().mkpath(folder_)) {
        return folderFailure(errno);
    }
    return SafeFile::replace(path(), contents());
}

QString AutostartLoginItem::folderFailure(int error) const {
    // What stands in the way is the first folder on the path that is there but no folder.
    QStringList chain;
    for (QString part = QDir::cleanPath(folder_);; part = QFileInfo(part).path()) {
        chain.prepend(part);
        if (QFileInfo(part).path() == part) {
            break;
        }
    }
    QString blocking;
    for (const QString& part : chain) {
        const QFileInfo info(part);
        if ((info.exists() || info.isSymLink()) && !info.isDir()) {
            blocking = part;
            break;
        }
    }
    if (!blocking.isEmpty()) {
        return QStringLiteral(
                   "Meterwick can't open at login: it needs the folder %1, but a file named %2 "
                   "is in the way. Move or rename that file, then try again.")
            .arg(folder_, blocking);
    }
    const QString reason = error != 0 ? qt_error_string(error) : QStringLiteral("unknown error");
    return QStringLiteral(
               "Meterwick can't open at login: it couldn't make the folder %1 (%2). Check that "
               "you may write there, then try again.")
        .arg(folder_, reason);
}

std::optional<QString> AutostartLoginItem::unregisterItem() {
    QFile file(path());
    if (!file.exists()) {
        return std::nullopt;
    }
    const std::optional<QByteArray> entry = readEntry();
    if (!entry) {
        return qt_error_string(errno);
    }
    if (!isOurs(*entry)) {
        return std::nullopt;
    }
    if (!file.remove()) {
        return file.errorString();
    }
    return std::nullopt;
}
