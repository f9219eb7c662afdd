#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command of a freedesktop desktop entry (a ".desktop" file).
namespace DesktopEntry {

// The "Exec" key of the "[Desktop Entry]" group split into the program and its arguments, with
// the quoting and escapes of the desktop entry format undone and the field codes (%f, %U, …)
// left out, since we start the application without files. Empty when there is no such key.
QStringList execCommand(const QByteArray& contents);

// The same, read from a file; empty when it can't be read.
QStringList execCommandOfFile(const QString& path);

// The value of a key of the "[Desktop Entry]" group with the value escapes undone, or nothing.
std::optional<QString> value(const QByteArray& contents, const QString& key);

// The value of an "Exec" key that runs exactly `command`: each argument quoted, with the
// characters that quoting, the value escapes and the field codes give a meaning escaped, so
// that no path can turn into another command. execCommand reads it back unchanged.
QString execValue(const QStringList& command);

}  // namespace DesktopEntry
