#include "platform/linux/AutostartLoginItem.h"

#include "platform/CappedFile.h"
#include "platform/OwnStart.h"
#include "platform/SafeFile.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace {

// The text of `bytes`, or nothing when they aren't UTF-8.
QString utf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// What to do when a write failed for want of room, where checking the permissions would not
// help; empty for any other failure.
QString lackOfRoom(int error) {
    if (error == ENOSPC) {
        return QStringLiteral("the disk is full. Free some space on it, then try again.");
    }
    if (error == EDQUOT) {
        return QStringLiteral(
            "you have used all the disk space your quota allows. Free some of it, then try "
            "again.");
    }
    return {};
}

}  // namespace

AutostartLoginItem::AutostartLoginItem(QString folder, QByteArray program)
    : folder_(std::move(folder)),
      programPath_(std::move(program)),
      program_(utf8Text(programPath_)) {}

QString AutostartLoginItem::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QByteArray AutostartLoginItem::currentProgram() {
    return OwnStart::program();
}

QString AutostartLoginItem::path() const {
    return folder_ + QLatin1Char('/') + kFileName;
}

namespace {

// Whether systemd's generator can't name the program itself as the command: it looks the program
// up before turning "%%" back into "%", and systemd refuses a program whose name holds a quote or
// a control character. As an argument either reaches the program unchanged.
bool needsLauncher(const QString& program) {
    return std::any_of(program.cbegin(), program.cend(), [](QChar c) {
        return c == QLatin1Char('%') || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
               c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

}  // namespace

QStringList AutostartLoginItem::launchCommand() const {
    if (needsLauncher(program_)) {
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
    if (program_.isEmpty()) {
        return false;
    }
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
    return CappedFile::read(path(), CappedFile::kEntryLimit, CappedFile::Links::followOwn);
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
    if (const QString unreadable = unreadableCharacters(); !unreadable.isEmpty()) {
        return QStringLiteral(
                   "Meterwick can't open at login while its path contains %1. Move or rename it, "
                   "then try again.")
            .arg(unreadable);
    }
    errno = 0;
    if (!QDir().mkpath(folder_)) {
        return folderFailure(errno);
    }
    if (QFileInfo(path()).isDir()) {
        return QStringLiteral(
                   "Meterwick can't open at login: it needs to write the file %1, but a folder of "
                   "that name is in the way. Move or rename that folder, then try again.")
            .arg(path());
    }
    if (const std::optional<QString> reason = SafeFile::replace(path(), contents())) {
        if (const QString remedy = lackOfRoom(errno); !remedy.isEmpty()) {
            return QStringLiteral(
                       "Meterwick can't open at login: it couldn't write the file %1 (%2): %3")
                .arg(path(), *reason, remedy);
        }
        return QStringLiteral(
                   "Meterwick can't open at login: it couldn't write the file %1 (%2). Check that "
                   "you may write in the folder %3, then try again.")
            .arg(path(), *reason, folder_);
    }
    return std::nullopt;
}

QString AutostartLoginItem::unreadableCharacters() const {
    if (program_.isEmpty() && !programPath_.isEmpty()) {
        // Shown with the usual replacement character where the name isn't text, so that the
        // user can tell which folder it is.
        return QStringLiteral("a name that isn't UTF-8 text (%1)")
            .arg(QFile::decodeName(programPath_));
    }
    static const std::array<std::pair<QChar, const char*>, 3> kNames{{
        {QLatin1Char('\\'), "a backslash (\\)"},
        {QLatin1Char('$'), "a dollar sign ($)"},
        {QLatin1Char('`'), "a backtick (`)"},
    }};
    QStringList found;
    for (const auto& [character, name] : kNames) {
        if (program_.contains(character)) {
            found.append(QString::fromLatin1(name));
        }
    }
    return found.join(QStringLiteral(" and "));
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
    if (const QString remedy = lackOfRoom(error); !remedy.isEmpty()) {
        return QStringLiteral(
                   "Meterwick can't open at login: it couldn't make the folder %1 (%2): %3")
            .arg(folder_, reason, remedy);
    }
    return QStringLiteral(
               "Meterwick can't open at login: it couldn't make the folder %1 (%2). Check that "
               "you may write there, then try again.")
        .arg(folder_, reason);
}

std::optional<QString> AutostartLoginItem::unregisterItem() {
    // Only a file can be our entry: a folder of its name is in the way of registering, but
    // there is nothing to remove.
    const QFileInfo info(path());
    if (!info.exists() || info.isDir()) {
        return std::nullopt;
    }
    const std::optional<QByteArray> entry = readEntry();
    if (!entry) {
        const QString reason = qt_error_string(errno);
        return QStringLiteral(
                   "Meterwick may still open at login: it couldn't read the file %1 (%2). Check "
                   "that you may read it, then try again.")
            .arg(path(), reason);
    }
    if (!isOurs(*entry)) {
        return std::nullopt;
    }
    QFile file(path());
    if (!file.remove()) {
        return QStringLiteral(
                   "Meterwick will still open at login: it couldn't remove the file %1 (%2). "
                   "Check that you may change the folder %3, then try again.")
            .arg(path(), file.errorString(), folder_);
    }
    return std::nullopt;
}
