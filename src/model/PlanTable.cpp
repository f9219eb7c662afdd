/*
 * Turns the plan names that services report into display labels and keeps one label per tool.
 * Names pass through planDisplayName before they are stored, so the table holds labels and not the
 * raw text.
 */
#include "model/PlanTable.h"

QString planDisplayName(const QString& raw) {
    static const std::pair<QLatin1String, QLatin1String> kNames[] = {
        {QLatin1String("max"), QLatin1String("Max")},
        {QLatin1String("pro"), QLatin1String("Pro")},
        {QLatin1String("team"), QLatin1String("Team")},
        {QLatin1String("enterprise"), QLatin1String("Enterprise")},
        {QLatin1String("business"), QLatin1String("Business")},
        {QLatin1String("plus"), QLatin1String("Plus")},
        {QLatin1String("edu"), QLatin1String("Edu")},
        {QLatin1String("free"), QLatin1String("Free")},
    };
    const QString lower = raw.toLower();
    // The table's order decides, not the position in the text: "team pro" gives "Pro", because
    // "pro" is listed before "team".
    for (const auto& [word, label] : kNames) {
        if (lower.contains(word)) {
            return label;
        }
    }
    // Words are separated by white space only, so "gemini_ultra" stays one word.
    QString capitalised;
    capitalised.reserve(raw.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < raw.size();) {
        // A surrogate pair is taken as one character, since changing the case of either half alone
        // would do nothing.
        const qsizetype length = raw[i].isHighSurrogate() && i + 1 < raw.size() ? 2 : 1;
        const QString character = raw.mid(i, length);
        if (character.front().isSpace()) {
            capitalised += character;
            wordStart = true;
        } else {
            // The rest of each word is lowered as well, so "gemini ULTRA" becomes "Gemini Ultra".
            capitalised += wordStart ? character.toUpper() : character.toLower();
            wordStart = false;
        }
        i += length;
    }
    return capitalised;
}

void PlanTable::record(const QString& toolId, const std::optional<QString>& raw) {
    if (!raw) {
        return;
    }
    if (raw->isEmpty()) {
        labels_.remove(toolId);
        return;
    }
    labels_.insert(toolId, planDisplayName(*raw));
}
