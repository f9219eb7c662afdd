#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One usage limit of one tool: the share used of one limit window.
struct LimitBar {
    QString id;          // "five_hour", "seven_day", "primary", "extra_usage", ...
    QString label;       // the words shown to the user
    double percent = 0;  // share used, 0..100, as the reader delivered it (not clamped)
    std::optional<QDateTime> resetsAt;
    std::optional<bool> wasReset;  // set only on saved bars whose window has passed

    // "month", "week" or "session", by the words in the id and label.
    QString window() const;

    // JSON form: id, label, percent, and resetsAt (seconds since 2001) / wasReset when present.
    QJsonObject toJson() const;
    // Fails when id, label or percent is missing or of the wrong type.
    static std::optional<LimitBar> fromJson(const QJsonValue& value);

    // The whole number a percent shows as: rounded half away from zero. Absent for a value that
    // is not finite or does not fit comfortably in an integer, so no caller ever converts one.
    static std::optional<qint64> wholePercent(double percent);

    // "42%", or the share left when `showsLeft` (the `dashShowLeft` setting); "–%" for a value
    // that has no whole number.
    static QString percentText(double percent, bool showsLeft);

    friend bool operator==(const LimitBar& a, const LimitBar& b);
};

size_t qHash(const LimitBar& bar, size_t seed = 0);

QJsonArray limitBarsToJson(const QList<LimitBar>& bars);
// Fails as a whole when any element is not a valid bar.
std::optional<QList<LimitBar>> limitBarsFromJson(const QJsonValue& value);
