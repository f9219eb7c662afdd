#pragma once

#include "services/ReportFields.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

class Defaults;
class DailyDiagnostics;

// Crash summaries for the maker. `subscribe` installs the crash capture, which leaves one
// report file per crash in the crash folder; `handlePastReports` turns each into its crash text
// and sends it as an "Issue" of the tool "crash" when the user shares diagnostics. A crash is
// known by the SHA-256 of its text: the keys of sent ones are kept in "sentCrashes" (at most
// 200), a sent crash's file is deleted, and at most 50 files are kept. A crash is never sent
// twice, even when handed over again while its first send is under way.
class CrashReporter : public QObject {
    Q_OBJECT
public:
    // `folder` empty: `defaultFolder`.
    CrashReporter(Defaults& defaults, DailyDiagnostics& diagnostics, QString folder = {},
                  QObject* parent = nullptr);

    static constexpr int kMaxSentKeys = 200;
    static constexpr int kMaxFiles = 50;

    // Starts capturing this process's crashes into `folder` (`defaultFolder` when empty), each
    // report carrying `fields`. Once per process, later calls change nothing: the application
    // calls it first thing in main, so a crash while it starts leaves a report too.
    static void captureCrashes(const ReportFields& fields = ReportFields::current(),
                               const QString& folder = {});
    // $XDG_STATE_HOME/meterwick/crashes
    static QString defaultFolder();

    // Starts capturing this process's crashes into this reporter's folder, unless that runs
    // already.
    void subscribe();
    // Sends the reports of earlier runs in the background; returns at once.
    void handlePastReports();
    // The same, finishing when every send has ended.
    QCoro::Task<> sendPastReports();

    QString folder() const { return folder_; }

private:
    Defaults& defaults_;
    DailyDiagnostics& diagnostics_;
    QString folder_;
    QSet<QString> inFlight_;
};
