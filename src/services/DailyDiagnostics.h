#pragma once

#include "platform/linux/CrashCapture.h"
#include "services/Diagnostics.h"
#include "services/ReportFields.h"

#include <QMap>

class CloudDatabase;
class Clock;
class Defaults;

// The day's anonymous read counters, kept in the standard suite: "diagDay" (the UTC day they
// belong to, "yyyy-MM-dd"), "diagDayID" (a random id made when that day's counting began),
// "diagCounts" (tool id + "Ok" / "Fail" to a count) and "diagErrors" (tool id to the word of its
// last failure that day). Counting goes on whether or not sharing is on.
//
// The day's "Report" record goes to the public cloud database at most every 10800 s, named
// after the day's random id and the day: later uploads of a day overwrite it, and no two days
// can be linked to one computer. Nothing is uploaded while sharing is off ("shareDiagnostics"
// false), before the user has been through the welcome ("onboardingDone") or without a
// configured database. The same records carry the user's problem reports ("Issue").
class DailyDiagnostics final : public Diagnostics {
public:
    enum class SendError { noICloud, failed };

    // `cloud` absent: nothing is ever sent.
    DailyDiagnostics(Defaults& defaults, Clock& clock, CloudDatabase* cloud = nullptr,
                     ReportFields fields = ReportFields::current());

    void record(const QString& toolId, std::optional<FailureKind> failure) override;
    QCoro::Task<> uploadIfDue(QSet<QString> connected) override;

    // Today's counters, starting a new day (both dictionaries emptied, a new day id) when the
    // day changed.
    QMap<QString, qint64> todayCounts();

    // Whether the user lets crash summaries and the daily report go out: sharing is on (an
    // absent key counts as on) and the welcome, which tells about it, has been seen.
    bool mayShare() const;

    // Sends one problem report as an "Issue" record: the tool id ("app" for the application,
    // "crash" for a crash summary), the first 2000 characters of the message and the first 200
    // of the contact (user-perceived characters). Nothing on success.
    QCoro::Task<std::optional<SendError>> send(QString toolId, QString message, QString contact);
    static QString describe(SendError error);

    // A crash report as the maker reads it, at most 1900 characters: the version line, then
    // "Exception code: " (the si_code), "Signal: ", "Reason: " when known, "Crashed thread:" and
    // one line per frame, "  <index>  <module file name> + <offset from its load address>".
    static QString crashText(const CrashCapture::Report& report);

    const ReportFields& fields() const { return fields_; }

private:
    QString dayKey() const;

    Defaults& defaults_;
    Clock& clock_;
    CloudDatabase* cloud_;
    ReportFields fields_;
};
