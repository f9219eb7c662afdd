/*
 * Formats durations and clock times through ICU, with the locale id taken from IcuLocale.
 * Durations are split into days, hours and minutes and reduced to a window of two neighbouring
 * units; failures there give an empty string. Times fall back to Qt's own formatting when ICU has
 * no formatter.
 */
#include "platform/LocaleFormats.h"

#include "platform/IcuLocale.h"

#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/timezone.h>

#include <memory>
#include <vector>

namespace LocaleFormats {

QString shortDuration(qint64 seconds, const QLocale& locale) {
    if (seconds < 60) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::int64_t parts[] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60};
    using UnitMaker = icu::MeasureUnit* (*)(UErrorCode&);
    const UnitMaker units[] = {&icu::MeasureUnit::createDay, &icu::MeasureUnit::createHour,
                               &icu::MeasureUnit::createMinute};
    int first = 0;
    // Needs no bounds check: with at least 60 seconds, one of the three parts is not zero.
    while (parts[first] == 0) {
        ++first;
    }
    std::vector<icu::Measure> measures;
    // The window is two neighbouring units, not the two largest non-zero ones: 90000 s gives 1 day
    // and 1 hour, while 86460 s gives just 1 day, since its hour is zero and its minute lies
    // outside.
    for (int i = first; i < 3 && i < first + 2; ++i) {
        if (parts[i] == 0) {
            continue;
        }
        measures.emplace_back(icu::Formattable(parts[i]), units[i](status), status);
    }
    const icu::MeasureFormat format(icu::Locale(IcuLocale::id(locale).constData()),
                                    UMEASFMT_WIDTH_SHORT, status);
    // ICU calls do nothing once the status holds a failure, so one check covers the units,
    // measures and formatter above.
    if (U_FAILURE(status)) {
        return {};
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position,
                          status);
    if (U_FAILURE(status)) {
        return {};
    }
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString timeWithSeconds(const QDateTime& time, const QLocale& locale) {
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(
        icu::DateFormat::kMedium, icu::Locale(IcuLocale::id(locale).constData())));
    if (!format) {
        return locale.toString(time.time(), QStringLiteral("HH:mm:ss"));
    }
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // The formatter takes ownership of the zone, so it is not deleted here.
    format->adoptTimeZone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
    icu::UnicodeString text;
    format->format(static_cast<UDate>(time.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace LocaleFormats
