/*
 * Writes a fixed set of settings to a property list and reads such a file back as a list of
 * changes. Both directions run over keyTable() and judge values with checked(), so an export
 * leaves out what an import would refuse. read() only builds an Import, and nothing is stored
 * until apply() is given an accepted one. The two alert levels are also judged as a pair, because
 * each can be valid alone and still be out of order with the other.
 */
#include "services/SettingsBackup.h"

#include "model/SettingsEnums.h"
#include "model/ToolInfo.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "services/AlertManager.h"
#include "services/Shortcut.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <cmath>
#include <functional>

namespace SettingsBackup {

namespace {

// Tells the export which typed getter to use; the import goes by the key's name in checked()
// instead.
enum class Kind { text, textList, textMap, integer, boolean, real };

struct Key {
    QString name;
    Kind kind;
};

// A new key that isn't a switch also needs its own branch in checked(), since keys without one are
// accepted only as booleans. The table's order is the order of checking, so it decides which bad
// key a refusal names.
const QList<Key>& keyTable() {
    static const QList<Key> table{
        {QStringLiteral("menuBarStyle"), Kind::text},
        {QStringLiteral("hiddenTools"), Kind::textList},
        {QStringLiteral("toolMetrics"), Kind::textMap},
        {QStringLiteral("toolOrder"), Kind::textList},
        {QStringLiteral("toolSources"), Kind::textMap},
        {QStringLiteral("claudeSource"), Kind::text},
        {QStringLiteral("refreshSpeed"), Kind::integer},
        {QStringLiteral("pausedTools"), Kind::textList},
        {QStringLiteral("keepAntigravityRunning"), Kind::boolean},
        {QStringLiteral("alertAt80"), Kind::boolean},
        {QStringLiteral("alertAt90"), Kind::boolean},
        {QStringLiteral("alertOnReset"), Kind::boolean},
        {QStringLiteral("alertSound"), Kind::boolean},
        {QStringLiteral("alertWarnLevel"), Kind::real},
        {QStringLiteral("alertCriticalLevel"), Kind::real},
        {QStringLiteral("hotKeyCode"), Kind::integer},
        {QStringLiteral("hotKeyMods"), Kind::integer},
        {QStringLiteral("hotKeyDisabled"), Kind::boolean},
    };
    return table;
}

const QString kApp = QStringLiteral("app");
const QString kWarn = QStringLiteral("alertWarnLevel");
const QString kCritical = QStringLiteral("alertCriticalLevel");

std::optional<QVariant> exported(const Defaults& defaults, const Key& key) {
    switch (key.kind) {
        case Kind::text:
            if (const auto value = defaults.string(key.name)) {
                return QVariant(*value);
            }
            break;
        case Kind::textList:
            if (const auto value = defaults.stringList(key.name)) {
                // Built as a list of variants because toolIds() accepts only that type; a
                // QStringList put in directly would be refused by the check before export.
                return QVariant(QVariantList(value->begin(), value->end()));
            }
            break;
        case Kind::textMap:
            if (const auto value = defaults.stringMap(key.name)) {
                QVariantMap map;
                for (auto it = value->begin(); it != value->end(); ++it) {
                    map.insert(it.key(), it.value());
                }
                return QVariant(map);
            }
            break;
        case Kind::integer:
            if (const auto value = defaults.integer(key.name)) {
                return QVariant(*value);
            }
            break;
        case Kind::boolean:
            if (const auto value = defaults.boolean(key.name)) {
                return QVariant(*value);
            }
            break;
        case Kind::real:
            // Infinity and NaN are left out here, just as level() would refuse them.
            if (const auto value = defaults.number(key.name); value && std::isfinite(*value)) {
                return QVariant(*value);
            }
            break;
    }
    return std::nullopt;
}

// Whether the two alert levels stand in order, each taken as given or, when absent, as its
// default: how they will stand once a file holding them is imported.
bool levelsInOrder(std::optional<double> warn, std::optional<double> critical) {
    // Strictly below: a warning level of 80 with a critical level of 80 is out of order.
    return warn.value_or(AlertManager::kDefaultWarnLevel) <
           critical.value_or(AlertManager::kDefaultCriticalLevel);
}

std::optional<double> number(const QVariant& value) {
    // The type is compared first because QVariant would willingly turn the text "80" or the value
    // true into a number.
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Double:
            return value.toDouble();
        default:
            return std::nullopt;
    }
}

std::optional<qint64> whole(const QVariant& value) {
    // Returned directly, as a detour through double would round large values.
    if (value.typeId() == QMetaType::LongLong) {
        return value.toLongLong();
    }
    const auto n = number(value);
    // A whole number may arrive as a real: 300.0 gives 300, while 300.5 is refused. The bound lies
    // below 2^53 (about 9.007e15), up to which a double holds every whole number exactly, and it
    // keeps the cast in range.
    if (n && std::isfinite(*n) && std::trunc(*n) == *n && std::abs(*n) < 9.0e15) {
        return static_cast<qint64>(*n);
    }
    return std::nullopt;
}

std::optional<QJsonValue> toolIds(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList ids;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString) {
            // An element that isn't text spoils the whole list, while an unknown id is merely
            // dropped below.
            return std::nullopt;
        }
        const QString id = element.toString();
        // The first occurrence keeps its place. If "codex" is in the catalogue and "foo" is not,
        // the list codex, foo, codex becomes just codex. An empty list is a valid result.
        if (ToolInfo::find(id) && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return QJsonArray::fromStringList(ids);
}

// A dictionary from tool ids of the catalogue to known raw texts: a key is a tool id that other
// code turns into names of its own, so nothing else may pass.
std::optional<QJsonValue> textMap(const QVariant& value,
                                  const std::function<bool(const QString&)>& known) {
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    QJsonObject object;
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Stricter than toolIds(): a single unknown id or raw text refuses the whole dictionary.
        if (!ToolInfo::find(it.key()) || it.value().typeId() != QMetaType::QString ||
            !known(it.value().toString())) {
            return std::nullopt;
        }
        object.insert(it.key(), it.value().toString());
    }
    return object;
}

std::optional<QJsonValue> level(const QVariant& value, double low, double high) {
    const auto n = number(value);
    // Both ends are allowed. NaN needs the separate test, since it compares false with either
    // bound and would slip through.
    if (!n || !std::isfinite(*n) || *n < low || *n > high) {
        return std::nullopt;
    }
    return QJsonValue(*n);
}

// The value to store for `key`, or nothing when it cannot be used.
std::optional<QJsonValue> checked(const QString& key, const QVariant& value) {
    // Only a real text counts; toString() alone would also turn a number into one.
    const auto text = [&value]() -> std::optional<QString> {
        return value.typeId() == QMetaType::QString ? std::optional(value.toString())
                                                    : std::nullopt;
    };
    if (key == QLatin1String("menuBarStyle")) {
        const auto raw = text();
        return raw && SettingsEnums::menuBarStyleFromRaw(*raw) ? std::optional(QJsonValue(*raw))
                                                               : std::nullopt;
    }
    if (key == QLatin1String("claudeSource")) {
        const auto raw = text();
        return raw && SettingsEnums::claudeSourceFromRaw(*raw) ? std::optional(QJsonValue(*raw))
                                                               : std::nullopt;
    }
    if (key == QLatin1String("hiddenTools") || key == QLatin1String("toolOrder") ||
        key == QLatin1String("pausedTools")) {
        return toolIds(value);
    }
    if (key == QLatin1String("toolMetrics")) {
        return textMap(value, [](const QString& raw) {
            return SettingsEnums::toolMetricFromRaw(raw).has_value();
        });
    }
    if (key == QLatin1String("toolSources")) {
        return textMap(value, [](const QString& raw) {
            return SettingsEnums::toolSourceFromRaw(raw).has_value();
        });
    }
    if (key == QLatin1String("refreshSpeed")) {
        const auto seconds = whole(value);
        // Being whole isn't enough: the number of seconds must also be one that the settings know
        // as a refresh speed.
        return seconds && SettingsEnums::refreshSpeedFromSeconds(*seconds)
                   ? std::optional(QJsonValue(static_cast<double>(*seconds)))
                   : std::nullopt;
    }
    if (key == kWarn) {
        // The two ranges overlap, so they don't settle the order: a warning level of 90 and a
        // critical level of 60 both pass here and fail later in levelsInOrder().
        return level(value, 30, 95);
    }
    if (key == kCritical) {
        return level(value, 50, 99);
    }
    if (key == QLatin1String("hotKeyCode")) {
        const auto code = whole(value);
        // The range is tested before the cast, which would otherwise wrap 4294967297 to 1. The
        // code must also map to a Qt key; the modifier is there only to complete the Shortcut.
        return code && *code >= 0 && *code <= 0xFFFF &&
                       Shortcut{static_cast<quint32>(*code), Shortcut::command}.qtKey()
                   ? std::optional(QJsonValue(static_cast<double>(*code)))
                   : std::nullopt;
    }
    if (key == QLatin1String("hotKeyMods")) {
        constexpr qint64 known =
            Shortcut::command | Shortcut::shift | Shortcut::option | Shortcut::control;
        constexpr qint64 needed = Shortcut::command | Shortcut::option | Shortcut::control;
        const auto mods = whole(value);
        // No bit outside the four modifiers may be set, and one besides Shift must be: Shift alone
        // is refused, Shift with Control passes. A lone Shift would take an ordinary typing key
        // from other programs.
        return mods && (*mods & ~known) == 0 && (*mods & needed) != 0
                   ? std::optional(QJsonValue(static_cast<double>(*mods)))
                   : std::nullopt;
    }
    // The remaining keys are switches.
    return value.typeId() == QMetaType::Bool ? std::optional(QJsonValue(value.toBool()))
                                             : std::nullopt;
}

}  // namespace

const QStringList& keys() {
    // Built once at the first call, so the returned reference stays valid for later callers.
    static const QStringList names = [] {
        QStringList list;
        for (const Key& key : keyTable()) {
            list.append(key.name);
        }
        return list;
    }();
    return names;
}

QString proposedFileName() {
    // Already has the ending that withExtension() looks for, so an unchanged suggestion passes
    // through it as it is.
    return QStringLiteral("Meterwick Settings.meterwick-settings");
}

std::optional<QByteArray> exportFile(const Defaults& defaults) {
    // The version is made a qint64 on purpose, so the variant holds the same integer type that
    // number() and whole() recognise.
    QVariantMap root{{kApp, QStringLiteral("Meterwick")}, {QStringLiteral("version"), qint64(1)}};
    for (const Key& key : keyTable()) {
        // A stored value the import would refuse (a damaged or hand-edited setting) is left out:
        // it would make the whole file refused.
        if (const auto value = exported(defaults, key); value && checked(key.name, *value)) {
            root.insert(key.name, *value);
        }
    }
    // The pair is judged as the import will judge it: a level left out counts as its default.
    const auto levelIn = [&root](const QString& key) {
        return root.contains(key) ? std::optional(root.value(key).toDouble()) : std::nullopt;
    };
    if (!levelsInOrder(levelIn(kWarn), levelIn(kCritical))) {
        // Both levels go, because one left alone would be compared with the other's default and
        // could still get the file refused.
        root.remove(kWarn);
        root.remove(kCritical);
    }
    return PropertyList::toXml(root);
}

Import read(const QByteArray& file) {
    Import result;
    // Tested before parsing, so an oversized file costs no parser work. This and the next returns
    // leave the outcome at its initial value and the changes empty.
    if (file.size() > kMaxFileSize) {
        return result;
    }
    const auto root = PropertyList::fromXml(file);
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        return result;
    }
    const QVariantMap dictionary = root->toMap();
    const QVariant app = dictionary.value(kApp);
    if (app.typeId() != QMetaType::QString || (app.toString() != QLatin1String("Meterwick") &&
                                               app.toString() != QLatin1String("Quorbit"))) {
        return result;
    }
    for (const Key& key : keyTable()) {
        if (!dictionary.contains(key.name)) {
            // An absent key is entered without a value rather than skipped, so the import also
            // covers settings the file doesn't mention instead of leaving them as they were.
            result.changes.insert(key.name, std::nullopt);
            continue;
        }
        const auto value = checked(key.name, dictionary.value(key.name));
        if (!value) {
            // Returns a fresh Import without the changes gathered so far, so a file with one bad
            // value can't be applied in part. The key is kept for refusalDetail().
            return Import{Import::Outcome::unusableValue, key.name, {}};
        }
        result.changes.insert(key.name, *value);
    }
    // A level the file leaves out falls back to its default, so the two are checked as they
    // will stand after the import.
    const auto warn = result.changes.value(kWarn);
    const auto critical = result.changes.value(kCritical);
    const auto levelOf = [](const std::optional<QJsonValue>& value) {
        return value ? std::optional(value->toDouble()) : std::nullopt;
    };
    if (!levelsInOrder(levelOf(warn), levelOf(critical))) {
        // Names the warning level if the file holds one; otherwise the critical level must be what
        // clashes with the default.
        return Import{Import::Outcome::unusableValue, warn ? kWarn : kCritical, {}};
    }
    result.outcome = Import::Outcome::accepted;
    return result;
}

QString refusal(const Import& import) {
    if (import.outcome == Import::Outcome::accepted) {
        return {};
    }
    // Every refusal shares this sentence; refusalDetail() adds the key when a single value was the
    // cause.
    return QStringLiteral("That file isn't a Meterwick settings file.");
}

QString refusalDetail(const Import& import) {
    if (import.outcome != Import::Outcome::unusableValue) {
        return {};
    }
    return QStringLiteral("Meterwick can't use its value of %1.").arg(import.key);
}

QString withExtension(const QString& path) {
    // Any other ending, a date such as "17.12.2026" too, would leave the file out of the
    // import dialog's list. The comparison is exact, as the dialog's filter may be.
    static const QString extension = QStringLiteral(".meterwick-settings");
    const QString name = QFileInfo(path).fileName();
    // Because case counts, "Backup.METERWICK-SETTINGS" gets the ending added a second time in
    // lower case.
    if (name.endsWith(extension)) {
        return path;
    }
    return path + extension;
}

std::optional<QString> apply(Defaults& defaults, const Import& import) {
    // A refused import changes nothing and also returns nothing, so the caller has to look at the
    // outcome to tell the cases apart.
    if (import.outcome != Import::Outcome::accepted) {
        return std::nullopt;
    }
    // The changes go over in one call, entries without a value included.
    return defaults.setMany(import.changes);
}

}  // namespace SettingsBackup
