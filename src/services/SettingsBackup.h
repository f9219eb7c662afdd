#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class Defaults;

// The settings file that carries the user's preferences to another computer, and back: an XML
// property list whose root dictionary holds "app" ("Meterwick"; "Quorbit", our sibling's name,
// is accepted too), "version" 1 and each of the carried keys that has a value. Logins, saved
// numbers, history and the look are never carried.
namespace SettingsBackup {

inline constexpr qint64 kMaxFileSize = 1024 * 1024;

// The carried keys of the standard suite, in file order.
const QStringList& keys();
QString proposedFileName();

// The file for what `defaults` holds now; a stored value of another kind than its key's is left
// out.
std::optional<QByteArray> exportFile(const Defaults& defaults);

struct Import {
    enum class Outcome { accepted, notSettingsFile, unusableValue };
    Outcome outcome = Outcome::notSettingsFile;
    QString key;  // with unusableValue: the first key whose value cannot be used
    // With accepted: every carried key, with the value to store or nothing to remove it.
    QMap<QString, std::optional<QJsonValue>> changes;
};

// Checks a whole file: its form, its "app", and every carried value by kind and range (texts
// among the known raw texts, dictionaries keyed by tool ids of the catalogue, levels finite and
// the warning below the critical one as they stand after the import, shortcuts that need a
// modifier). Ids outside the catalogue are left out of lists and repeated ones dropped. Pure:
// the one place that decides what a file may change.
Import read(const QByteArray& file);

// The alert for a refused file; empty for an accepted one.
QString refusal(const Import& import);
// The line under the alert naming the value that cannot be used; empty when there is none.
QString refusalDetail(const Import& import);

// The path an export is written to: `path`, with ".meterwick-settings" added unless its file
// name already ends in it, the ending the import dialog lists.
QString withExtension(const QString& path);

// Stores an accepted import in one write, at once; nothing for a refused one. When the write
// fails (a full disk) nothing changes and the reason is returned.
std::optional<QString> apply(Defaults& defaults, const Import& import);

}  // namespace SettingsBackup
