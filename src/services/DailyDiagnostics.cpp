/*
 * Counts each tool's successes and failures per UTC day, uploads the day's totals when enough time
 * has passed, and sends single issue reports on request. The day's state lives in Defaults, and
 * todayCounts is the gate to it: it starts a new day when the stored one differs, so it must run
 * before the errors or the day's name are read. uploadIfDue checks mayShare itself, whereas send
 * leaves that to its caller, as CrashReporter does.
 */
#include "services/DailyDiagnostics.h"

#include "model/ToolInfo.h"
#include "platform/Clock.h"
#include "platform/CloudDatabase.h"
#include "platform/Consent.h"
#include "platform/DateCoding.h"
#include "platform/Defaults.h"
#include "platform/JsonNumbers.h"

#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <cmath>

namespace {

const QString kDay = QStringLiteral("diagDay");
const QString kCounts = QStringLiteral("diagCounts");
const QString kErrors = QStringLiteral("diagErrors");
const QString kDayID = QStringLiteral("diagDayID");
const QString kLastUpload = QStringLiteral("diagLastUpload");
const QString kSharing = QStringLiteral("shareDiagnostics");

// Three hours.
constexpr double kUploadGapSeconds = 10800;
constexpr int kMessageCharacters = 2000;
constexpr int kContactCharacters = 200;
// Below kMessageCharacters, so send does not cut a crash text a second time.
constexpr int kCrashTextCharacters = 1900;

// The first `count` user-perceived characters: an accent or an emoji sequence is never cut.
QString firstCharacters(const QString& text, int count) {
    // Counts boundaries, not code units: a letter with a combining accent is one step, though
    // position() moves by two. A count below 1 is never matched and would return the whole text,
    // so callers pass at least 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count) {
            return text.left(finder.position());
        }
    }
    return text;
}

// A stored dictionary of whole numbers; anything else reads as empty.
QMap<QString, qint64> countsFrom(const std::optional<QJsonValue>& value) {
    if (!value || !value->isObject()) {
        return {};
    }
    QMap<QString, qint64> counts;
    const QJsonObject object = value->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a whole number empties the whole result; the next record call then
        // starts again from 1 and overwrites what was stored.
        const std::optional<qint64> number = JsonNumbers::whole(*it);
        if (!number) {
            return {};
        }
        counts.insert(it.key(), *number);
    }
    return counts;
}

}  // namespace

DailyDiagnostics::DailyDiagnostics(Defaults& defaults, Clock& clock, CloudDatabase* cloud,
                                   ReportFields fields)
    : defaults_(defaults), clock_(clock), cloud_(cloud), fields_(std::move(fields)) {}

QString DailyDiagnostics::dayKey() const {
    // UTC decides the day: 23:30 on 1 March in a zone five hours behind already counts as 2 March.
    return clock_.now().toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QMap<QString, qint64> DailyDiagnostics::todayCounts() {
    const QString today = dayKey();
    // Any difference starts afresh, including no stored day or a clock set back. Counts, errors
    // and name change together, so no day inherits another's numbers.
    if (defaults_.string(kDay) != today) {
        defaults_.setString(kDay, today);
        defaults_.setRaw(kCounts, QJsonObject());
        defaults_.setRaw(kErrors, QJsonObject());
        // A fresh name for each day's report, so that days cannot be tied together.
        defaults_.setString(kDayID, QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    return countsFrom(defaults_.raw(kCounts));
}

void DailyDiagnostics::record(const QString& toolId, std::optional<FailureKind> failure) {
    // Must come before the errors are read below, since on a new day it empties them.
    QMap<QString, qint64> counts = todayCounts();
    const QString key = toolId + (failure ? QStringLiteral("Fail") : QStringLiteral("Ok"));
    counts.insert(key, counts.value(key, 0) + 1);
    QJsonObject stored;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        stored.insert(it.key(), static_cast<double>(it.value()));
    }
    defaults_.setRaw(kCounts, stored);

    if (failure) {
        QMap<QString, QString> errors =
            defaults_.stringMap(kErrors).value_or(QMap<QString, QString>());
        // Keeps the latest failure per tool; a later success does not remove it that day.
        errors.insert(toolId, word(*failure));
        defaults_.setStringMap(kErrors, errors);
    }
}

bool DailyDiagnostics::mayShare() const {
    // Sharing that was never set counts as on, but consent is needed as well.
    return defaults_.boolean(kSharing).value_or(true) && Consent::given(defaults_);
}

QCoro::Task<> DailyDiagnostics::uploadIfDue(QSet<QString> connected) {
    if (!mayShare() || !cloud_ || !cloud_->configured()) {
        co_return;
    }
    const QDateTime now = clock_.now();
    const QDateTime last = defaults_.date(kLastUpload).value_or(DateCoding::distantPast());
    // Exactly three hours is still too early: after an upload at 09:00:00, 12:00:00 waits and
    // 12:00:01 goes ahead. With no earlier upload the distant past makes it due at once.
    if (DateCoding::secondsBetween(last, now) <= kUploadGapSeconds) {
        co_return;
    }

    const QMap<QString, qint64> counts = todayCounts();
    const QString day = dayKey();
    std::optional<QString> dayID = defaults_.string(kDayID);
    // todayCounts names only a new day, so a name missing from a day already begun is made here
    // and stored for the day's later uploads.
    if (!dayID || dayID->isEmpty()) {
        dayID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        defaults_.setString(kDayID, *dayID);
    }
    const QMap<QString, QString> errors =
        defaults_.stringMap(kErrors).value_or(QMap<QString, QString>());

    // Uploads of one day carry the same record name and the totals so far, not the increase: 5
    // successes in the morning and 4 later are sent as 5, then 9.
    CloudRecord report{*dayID + QLatin1Char('-') + day, QStringLiteral("Report"), {}};
    report.fields.insert(QStringLiteral("day"), day);
    fields_.addTo(report);
    QStringList tools;
    // Walking the known ids gives the list a fixed order, which the set lacks, and leaves out ids
    // that are not known tools.
    for (const QString& id : ToolIds::all()) {
        if (connected.contains(id)) {
            tools.append(id);
        }
    }
    report.fields.insert(QStringLiteral("tools"), tools.join(QLatin1Char(',')));
    // No desktop reports how many of our widgets are placed.
    report.fields.insert(QStringLiteral("widgets"), qint64(0));
    // The receiver counts copies that push their numbers to the cloud by this field.
    report.fields.insert(QStringLiteral("macSync"), qint64(1));
    for (const QString& id : ToolIds::all()) {
        // A tool without entries today is still written, with 0, 0 and an empty error.
        report.fields.insert(id + QStringLiteral("Ok"), counts.value(id + QStringLiteral("Ok")));
        report.fields.insert(id + QStringLiteral("Fail"),
                             counts.value(id + QStringLiteral("Fail")));
        report.fields.insert(id + QStringLiteral("Err"), errors.value(id));
    }
    const std::optional<CloudError> error =
        co_await cloud_->save(CloudDatabase::Scope::publicData, {report});
    if (!error) {
        // Stored only on success, so a failed upload stays due. The time is the one taken before
        // the save, so the gap runs from the start of the upload.
        defaults_.setDate(kLastUpload, now);
    }
}

QCoro::Task<std::optional<DailyDiagnostics::SendError>> DailyDiagnostics::send(QString toolId,
                                                                               QString message,
                                                                               QString contact) {
    if (!cloud_ || !cloud_->configured()) {
        co_return SendError::noICloud;
    }
    // An account problem of any kind is reported as noICloud, before an issue is built.
    if (const std::optional<CloudError> account = co_await cloud_->accountStatus()) {
        co_return SendError::noICloud;
    }
    // Each call makes a new name, so sending the same message twice makes two issues; avoiding
    // repeats is up to the caller, as CrashReporter does with its keys.
    CloudRecord issue{
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("Issue"), {}};
    issue.fields.insert(QStringLiteral("tool"), toolId);
    issue.fields.insert(QStringLiteral("message"), firstCharacters(message, kMessageCharacters));
    issue.fields.insert(QStringLiteral("contact"), firstCharacters(contact, kContactCharacters));
    fields_.addTo(issue);
    const std::optional<CloudError> error =
        co_await cloud_->save(CloudDatabase::Scope::publicData, {issue});
    if (error) {
        co_return SendError::failed;
    }
    co_return std::nullopt;
}

QString DailyDiagnostics::describe(SendError error) {
    switch (error) {
        case SendError::noICloud:
            return QStringLiteral(
                "Set up the cloud database and store your account token to send a report.");
        case SendError::failed:
            return QStringLiteral("Couldn't send right now. Check your connection and try again.");
    }
    return {};
}

// CrashReporter hashes this text to know a crash again, so the same report must give the same
// text. Changing the layout changes the keys, and a file left from a crash already sent would then
// be sent again.
QString DailyDiagnostics::crashText(const CrashCapture::Report& report) {
    const auto text = [](const QByteArray& value) {
        return QString::fromUtf8(value);
    };
    // The four-argument form fills all places in one pass, so a percent sign and digit inside a
    // value are not taken for a place.
    QStringList lines{QStringLiteral("Version %1 (%2) · %3 · %4")
                          .arg(text(report.build.version), text(report.build.build),
                               text(report.build.os), text(report.build.device))};
    if (report.code) {
        lines.append(QStringLiteral("Exception code: %1").arg(*report.code));
    }
    if (report.signal) {
        lines.append(QStringLiteral("Signal: %1").arg(*report.signal));
    }
    if (!report.reason.isEmpty()) {
        lines.append(QStringLiteral("Reason: ") + report.reason);
    }
    if (report.hasStack) {
        lines.append(QStringLiteral("Crashed thread:"));
        for (qsizetype i = 0; i < report.frames.size(); ++i) {
            const CrashCapture::Report::Frame& frame = report.frames[i];
            lines.append(
                QStringLiteral("  %1  %2 + %3").arg(i).arg(frame.module).arg(frame.offset));
        }
    }
    // The cut falls at the end, so a long stack loses its highest-numbered frames while version,
    // signal and reason come first.
    return firstCharacters(lines.join(QLatin1Char('\n')), kCrashTextCharacters);
}
