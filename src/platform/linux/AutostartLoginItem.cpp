#include "platform/linux/AutostartLoginItem.h"

#include "platform/SafeFile.h"
#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
        return {QStringLiteral("env"), program_};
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
    return command.mid(0, launch.size()) == launch;
}

bool AutostartLoginItem::isEnabled() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray entry = file.readAll();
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
        return errno != 0 ? qt_error_string(errno)
                          : QStringLiteral("Could not create the folder %1").arg(folder_);
    }
    return SafeFile::replace(path(), contents());
}

std::optional<QString> AutostartLoginItem::unregisterItem() {
    QFile file(path());
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    const bool ours = isOurs(file.readAll());
    file.close();
    if (!ours) {
        return std::nullopt;
    }
    if (!file.remove()) {
        return file.errorString();
    }
    return std::nullopt;
}
