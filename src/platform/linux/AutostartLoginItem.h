#pragma once

#include "platform/LoginItem.h"

// The login item as an XDG autostart entry, "meterwick.desktop" in the autostart folder. The
// entry counts as ours when its command starts this program; one that starts something else
// is never reported as enabled nor removed, and registering replaces it.
//
// Two readers start these entries: GLib (most desktop sessions) and systemd's autostart
// generator (GNOME and Plasma on systemd). Both look the program up before turning "%%" back
// into "%", and systemd refuses a program whose name holds a quote or a control character, so a
// program whose path holds any of those is started through nice, which passes it on untouched.
// No way of writing a backslash reaches both as the same path, nor a "$" or "`":
// the format wants those two escaped inside quotes, and the generator keeps that escape in the
// unit it makes, where systemd takes the backslash for part of the path. Such a program is
// refused with a text that says so, as is one whose path isn't UTF-8: an entry is UTF-8 text
// and can't name it at all.
//
// Every failure says which file or folder stood in the way and what to do, beside the
// system's reason.
class AutostartLoginItem final : public LoginItem {
public:
    static inline const QString kFileName = QStringLiteral("meterwick.desktop");

    // `folder` is the autostart folder (created when registering), `program` the executable
    // the entry starts, its path as the file system has it.
    AutostartLoginItem(QString folder, QByteArray program);

    // "$XDG_CONFIG_HOME/autostart" (~/.config/autostart when unset).
    static QString defaultFolder();
    // The AppImage when running from one ($APPIMAGE), since the executable inside it lives in a
    // mount that is gone after the session; else the running executable.
    static QByteArray currentProgram();

    bool isEnabled() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    QString path() const;
    // The entry written by registerItem.
    QByteArray contents() const;
    // The command the entry runs: the program, or nice and the program.
    QStringList launchCommand() const;

private:
    // The entry at path(), or nothing (errno says why) when none can be read there.
    std::optional<QByteArray> readEntry() const;
    bool isOurs(const QByteArray& contents) const;
    // Why the autostart folder couldn't be made, naming it and what to do.
    QString folderFailure(int error) const;
    // What of the program's path not every reader of the entry reads as written, named for the
    // user ("a dollar sign ($)"); empty when there is nothing.
    QString unreadableCharacters() const;

    QString folder_;
    QByteArray programPath_;
    // The path as text; empty when it isn't UTF-8, and then no entry names the program.
    QString program_;
};
