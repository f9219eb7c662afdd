#pragma once

#include "signin/RedirectListener.h"

#include <QMap>
#include <QString>

#include <optional>

// Receives the browser's redirect at the end of the Google sign-in: a GET of "/oauth2callback"
// on 127.0.0.1:`port`. Other paths and methods get 404 and it keeps waiting, and so does a
// redirect without a query (a bare visit). A redirect with a query is handed on once, after the
// listener has stopped; the flow decides what it means.
//
// The browser is told "Signed in" only when the redirect carries the expected state, a code and
// no error, so no other page can make it look as if the sign-in went through. After the time-out
// given to start() the completion gets nothing. Main thread only.
class GoogleRedirectListener : public RedirectListener<std::optional<QMap<QString, QString>>> {
public:
    static const QString kPath;

    // A redirect's query items by name; empty when the listener timed out.
    using Query = QMap<QString, QString>;

    // `port` 0 takes any free port (tests read it back with port()).
    GoogleRedirectListener(Clock& clock, quint16 port, QObject* parent = nullptr);

    // The page the browser shows, as sent.
    static QByteArray page(bool signedIn);
    // The query of a request target, item by item in order: an item with a value ("name=…")
    // sets the name, one without ("name") removes it. Values are percent-decoded.
    static Query queryItems(const QByteArray& target);

protected:
    LoopbackHttpServer::Reply handle(const LoopbackHttpServer::Request& request) override;
    std::optional<Query> timedOut() const override { return std::nullopt; }
};
