#pragma once

#include <QObject>
#include <QPointer>

class Clock;
class QWebEnginePage;

// Stops a page's load that has not finished within kLoadTimeout of its start, as a request
// time-out would: the engine itself waits for minutes on a server that accepts the connection
// and never answers, and until then the page counts as loading. The stopped load then finishes
// as failed. Each new load (a reload, a redirect, a link) starts its own time.
class LoadDeadline : public QObject {
    Q_OBJECT
public:
    static constexpr double kLoadTimeout = 60.0;

    LoadDeadline(QWebEnginePage* page, Clock& clock);

signals:
    // A load was stopped because it ran out of time.
    void expired();

private:
    QPointer<QWebEnginePage> page_;
    Clock& clock_;
    quint64 load_ = 0;  // which load the pending deadline belongs to
};
