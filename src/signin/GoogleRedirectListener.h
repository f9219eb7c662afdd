#pragma once

#include "signin/LoopbackHttpServer.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// Receives the browser's redirect at the end of the Google sign-in: a GET of "/oauth2callback"
// on 127.0.0.1:`port`. Other paths and methods get 404 and it keeps waiting, and so does a
// redirect without a query (a bare visit). A redirect with a query is handed on once, after the
// listener has stopped; the flow decides what it means.
//
// The browser is told "Signed in" only when the redirect carries the expected state, a code and
// no error, so no other page can make it look as if the sign-in went through. Main thread only.
class GoogleRedirectListener : public QObject {
    Q_OBJECT
public:
    static const QString kPath;

    // A redirect's query items by name; empty when the listener timed out.
    using Query = QMap<QString, QString>;
    using Completion = std::function<void(std::optional<Query>)>;

    // `port` 0 takes any free port (tests read it back with port()).
    GoogleRedirectListener(Clock& clock, quint16 port, QObject* parent = nullptr);

    // Waits for one redirect. After `timeoutSeconds` (on the clock) the completion gets nothing.
    // A start while another waits replaces it without calling the earlier completion. When the
    // port can't be opened nothing waits and the reason is returned.
    std::optional<QString> start(QString expectedState, double timeoutSeconds,
                                 Completion completion);
    // Stops waiting without calling the completion. Safe at any time.
    void stop();

    bool isWaiting() const { return completion_ != nullptr; }
    quint16 port() const { return server_.port(); }

    // The page the browser shows, as sent.
    static QByteArray page(bool signedIn);
    // The query of a request target, item by item in order: an item with a value ("name=…")
    // sets the name, one without ("name") removes it. Values are percent-decoded.
    static Query queryItems(const QByteArray& target);

private:
    LoopbackHttpServer::Reply handle(const LoopbackHttpServer::Request& request);
    void deliver(std::optional<Query> query);

    Clock& clock_;
    quint16 requestedPort_;
    LoopbackHttpServer server_;
    QString expectedState_;
    Completion completion_;
    quint64 session_ = 0;
};
