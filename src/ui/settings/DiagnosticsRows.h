#pragma once

#include "model/ToolInfo.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class UsageStore;

// What the Diagnostics page shows of each tool, and the plain-text report it copies for a
// support request. Built from the store's published values each time; never stored.
namespace DiagnosticsRows {

struct StatusRow {
    ToolInfo tool;
    QString source;
    QString lastGood;
    QString lastProblem;
    // "None" and "Hidden" are quiet; anything else is a problem the page shows in orange.
    bool problem() const;
};

// One row per tool of the catalogue, in catalogue order, hidden tools included.
QList<StatusRow> statusRows(const UsageStore& store, const QLocale& locale = QLocale());

// "Never" without a success; "just now" under a minute, for a time in the future and for an
// invalid one; otherwise the short duration + " ago".
QString relativeTime(const std::optional<QDateTime>& success, const QDateTime& now,
                     const QLocale& locale = QLocale());

// The build and system the report's first line names.
struct Origin {
    QString version;  // empty: "?"
    QString system;   // the operating system's name and version, as the process reports it
    static Origin current();
};

// The report: a header of three lines, an empty line and one line per tool, joined by line
// feeds, without one at the end.
QString report(const UsageStore& store, const Origin& origin, const QLocale& locale = QLocale());

}  // namespace DiagnosticsRows
