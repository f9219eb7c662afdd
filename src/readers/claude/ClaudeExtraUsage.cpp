#include "readers/claude/ClaudeExtraUsage.h"

#include "platform/CurrencyFormat.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace {

// A JSON number that is finite; QJsonValue never takes a boolean for a number.
std::optional<double> finiteNumber(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

QDateTime startOfNextMonth(const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    // A zone whose midnight is skipped by a clock change starts the month at the first valid
    // time; Qt moves such a time forward.
    return QDateTime(nextMonth, QTime(0, 0), zone).toUTC();
}

}  // namespace

std::optional<LimitBar> makeExtraUsageBar(const QJsonObject& overage,
                                          const std::optional<QString>& balance,
                                          const QDateTime& now, const QLocale& locale,
                                          const QTimeZone& zone) {
    const QJsonValue enabled = overage.value(QStringLiteral("is_enabled"));
    const bool switchedOff = enabled.isBool() && !enabled.toBool();
    std::optional<QString> reason;
    if (const QJsonValue value = overage.value(QStringLiteral("disabled_reason"));
        value.isString()) {
        reason = value.toString().replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    if (switchedOff && !reason) {
        return std::nullopt;
    }
    // A present limit wins even when it is null: only a missing one falls back.
    const QString limitKey = overage.contains(QStringLiteral("monthly_credit_limit"))
                                 ? QStringLiteral("monthly_credit_limit")
                                 : QStringLiteral("monthly_limit");
    const auto limit = finiteNumber(overage.value(limitKey));
    if (!limit || !(*limit > 0)) {
        return std::nullopt;
    }
    const auto used = finiteNumber(overage.value(QStringLiteral("used_credits")));
    if (!used || !(*used >= 0)) {
        return std::nullopt;
    }
    const QString separator = QStringLiteral(" · ");
    QString label = QStringLiteral("Extra usage") + separator +
                    formatCurrencyAmount(overage, *used, locale) + QStringLiteral(" of ") +
                    formatCurrencyAmount(overage, *limit, locale);
    if (balance) {
        label += separator + QStringLiteral("Balance ") + *balance;
    }
    if (switchedOff) {
        label += separator + *reason;
    }
    // A tiny limit can make the share overflow to infinity; the cap brings it back to 100.
    const double percent = std::min(*used / *limit * 100.0, 100.0);
    return LimitBar{QStringLiteral("extra_usage"), label, percent, startOfNextMonth(now, zone), {}};
}

QString formatCurrencyAmount(const QJsonObject& object, double minorUnits, const QLocale& locale) {
    const QJsonValue currency = object.value(QStringLiteral("currency"));
    const QString given = currency.isString() ? currency.toString().trimmed().toUpper() : QString();
    // An empty code would print a bare number: treat it as missing.
    const QString code = given.isEmpty() ? QStringLiteral("USD") : given;
    return CurrencyFormat::format(minorUnits / 100.0, code, locale);
}

std::optional<QString> parsePrepaidBalance(const QJsonObject& prepaid, const QLocale& locale) {
    const auto amount = finiteNumber(prepaid.value(QStringLiteral("amount")));
    if (!amount || !(*amount >= 0)) {
        return std::nullopt;
    }
    const QJsonValue currency = prepaid.value(QStringLiteral("currency"));
    if (!currency.isString()) {
        return std::nullopt;
    }
    const QString code = currency.toString().trimmed().toUpper();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return CurrencyFormat::format(*amount / 100.0, code, locale);
}

bool shouldShowClaudeCredits(const Defaults& defaults) {
    return defaults.boolean(QStringLiteral("showClaudeCredits")).value_or(true);
}
