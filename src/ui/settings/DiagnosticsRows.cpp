/*
 * Turns the store's published values into the status texts of each tool and into the plain-text
 * report. statusRows reads the clock, sources, successes, errors and hidden tools, with
 * relativeTime wording the ages; report then adds a header and each tool's limits to those same
 * rows. Nothing is kept between calls. Texts that may come from elsewhere go through oneLine
 * before they join the report, so its line structure holds.
 */
#include "ui/settings/DiagnosticsRows.h"

#include "model/SettingsEnums.h"
#include "platform/LocaleFormats.h"
#include "store/UsageStore.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>
#include <limits>

namespace DiagnosticsRows {

namespace {

const QString kDot = QStringLiteral(" · ");

// The bars of a tool's report, "Current session 42%, Weekly 7%"; empty without a report or bars.
QString limitsText(const UsageStore& store, const QString& toolId) {
    const auto report = store.report(toolId);
    if (!report) {
        return {};
    }
    QStringList pieces;
    for (const LimitBar& bar : report->limits) {
        // A reader's percent outside what a whole number holds is shown as unknown.
        const bool usable = std::isfinite(bar.percent) && std::abs(bar.percent) < 1e15;
        // The cast drops the fraction instead of rounding, so 42.9 reads 42%. It is reached only
        // for finite values below 1e15, which a qint64 can hold.
        const QString percent = usable
                                    ? QString::number(static_cast<qint64>(std::trunc(bar.percent)))
                                    : QStringLiteral("–");
        pieces.append(bar.label + QLatin1Char(' ') + percent + QLatin1Char('%'));
    }
    return pieces.join(QStringLiteral(", "));
}

// One line of the report as one line of text: an error text from outside may hold line breaks
// of any kind, which would otherwise start lines that look like the report's own.
QString oneLine(QString line) {
    // Every vertical space: line and paragraph separators, CR, LF, VT, FF and NEL.
    static const QRegularExpression breaks(QStringLiteral("\\v+"));
    // A run of breaks becomes a single space, so "a\r\nb" turns into "a b".
    return line.replace(breaks, QStringLiteral(" "));
}

}  // namespace

// Compares with the exact texts that statusRows writes, so a change of wording there has to be
// made here too.
bool StatusRow::problem() const {
    return lastProblem != QLatin1String("None") && lastProblem != QLatin1String("Hidden");
}

QString relativeTime(const std::optional<QDateTime>& success, const QDateTime& now,
                     const QLocale& locale) {
    if (!success) {
        return QStringLiteral("Never");
    }
    if (!success->isValid() || !now.isValid()) {
        return QStringLiteral("just now");
    }
    const qint64 elapsed = success->secsTo(now);
    // A success later than now gives a negative number and lands here as well. 59 seconds is still
    // "just now"; 60 is the first value given as a duration.
    if (elapsed < 60) {
        return QStringLiteral("just now");
    }
    return LocaleFormats::shortDuration(elapsed, locale) + QStringLiteral(" ago");
}

QList<StatusRow> statusRows(const UsageStore& store, const QLocale& locale) {
    // Read once, so that the ages in all rows are measured from the same moment.
    const QDateTime now = store.environment().clock.now();
    QList<StatusRow> rows;
    for (const ToolInfo& tool : ToolInfo::all()) {
        StatusRow row{tool, {}, {}, {}};
        // A known source wins over the login state; the dash is left for a tool that has no source
        // and needs no login.
        if (const auto via = store.via(tool.id)) {
            row.source = *via;
        } else {
            row.source =
                store.needsLogin(tool.id) ? QStringLiteral("Not logged in") : QStringLiteral("—");
        }
        // A tool missing from the map is passed on as no value, which relativeTime words as
        // "Never".
        const auto success = store.lastSuccess().constFind(tool.id);
        row.lastGood = relativeTime(success == store.lastSuccess().constEnd()
                                        ? std::nullopt
                                        : std::optional<QDateTime>(*success),
                                    now, locale);
        // A stored error comes before the hidden state, so a hidden tool with an error shows the
        // error and counts as a problem.
        if (const auto error = store.lastError().constFind(tool.id);
            error != store.lastError().constEnd()) {
            row.lastProblem = *error;
        } else {
            row.lastProblem = store.hiddenTools().contains(tool.id) ? QStringLiteral("Hidden")
                                                                    : QStringLiteral("None");
        }
        rows.append(row);
    }
    return rows;
}

Origin Origin::current() {
    return {QCoreApplication::applicationVersion(),
            QSysInfo::prettyProductName() + QStringLiteral(" (kernel ") +
                QSysInfo::kernelVersion() + QLatin1Char(')')};
}

QString report(const UsageStore& store, const Origin& origin, const QLocale& locale) {
    QStringList lines;
    const QString version = origin.version.isEmpty() ? QStringLiteral("?") : origin.version;
    lines.append(oneLine(QStringLiteral("Meterwick ") + version + kDot + QStringLiteral("Linux ") +
                         origin.system));
    const auto checked = store.lastChecked();
    lines.append(QStringLiteral("Last check: ") +
                 (checked ? locale.toString(checked->toLocalTime(), QLocale::ShortFormat)
                          : QStringLiteral("never")) +
                 kDot + QStringLiteral("Refresh: ") + SettingsEnums::label(store.refreshSpeed()));
    lines.append(
        oneLine(QStringLiteral("Cloud copy: ") + store.syncStatus().value_or(QStringLiteral("—"))));
    lines.append(QString());
    // The rows are the ones statusRows builds, so the report words each state by the same rules.
    for (const StatusRow& row : statusRows(store, locale)) {
        QString line = row.tool.name + QStringLiteral(": source=") + row.source +
                       QStringLiteral(" · last good=") + row.lastGood +
                       QStringLiteral(" · problem=") + row.lastProblem;
        // Looked up apart from the row, since StatusRow holds no limits; a tool without any gets
        // no trailing separator.
        const QString limits = limitsText(store, row.tool.id);
        if (!limits.isEmpty()) {
            line += kDot + limits;
        }
        // Flattened only once complete, which covers the source, the problem text and the bar
        // labels together.
        lines.append(oneLine(line));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace DiagnosticsRows
