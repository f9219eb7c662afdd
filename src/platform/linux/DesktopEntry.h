#pragma once

#include <QString>
#include <QStringList>

// The command of a freedesktop desktop entry (a ".desktop" file).
namespace DesktopEntry {

// The "Exec" key of the "[Desktop Entry]" group split into the program and its arguments, with
// the quoting and escapes of the desktop entry format undone and the field codes (%f, %U, …)
// left out, since we start the application without files. Empty when there is no such key.
QStringList execCommand(const QByteArray& contents);

// The same, read from a file; empty when it can't be read.
QStringList execCommandOfFile(const QString& path);

}  // namespace DesktopEntry
