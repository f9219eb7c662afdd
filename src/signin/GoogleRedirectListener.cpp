/*
 * Answers the browser's request at the end of the Google sign-in and passes its query items on to
 * the waiting flow. handle() filters by method and path, parses the query with queryItems(), picks
 * the wording through page() and attaches the hand-on to the reply. The success check only chooses
 * what the browser shows: a query that fails it is still handed on, so the flow has to check the
 * state itself.
 */
#include "signin/GoogleRedirectListener.h"

#include <QUrl>

const QString GoogleRedirectListener::kPath = QStringLiteral("/oauth2callback");

GoogleRedirectListener::GoogleRedirectListener(Clock& clock, quint16 port, QObject* parent)
    : RedirectListener(clock, port, parent) {}

QByteArray GoogleRedirectListener::page(bool signedIn) {
    const QByteArray headline =
        signedIn ? QByteArrayLiteral("Signed in") : QByteArrayLiteral("Sign-in didn't finish");
    return QByteArrayLiteral(
               "<!doctype html><meta charset=utf-8><body style=\"font-family:"
               "-apple-system;text-align:center;padding-top:20vh\"><h2>") +
           headline +
           QByteArrayLiteral("</h2><p>You can close this tab and go back to Meterwick.</p>");
}

GoogleRedirectListener::Query GoogleRedirectListener::queryItems(const QByteArray& target) {
    Query query;
    const qsizetype mark = target.indexOf('?');
    if (mark < 0) {
        return query;
    }
    QByteArray items = target.mid(mark + 1);
    if (const qsizetype fragment = items.indexOf('#'); fragment >= 0) {
        items.truncate(fragment);
    }
    const auto decoded = [](const QByteArray& bytes) {
        return QUrl::fromPercentEncoding(bytes);
    };
    // A later item wins over an earlier one of the same name: "?code=a&code&state=b" sets code,
    // removes it again and leaves only state.
    for (const QByteArray& item : items.split('&')) {
        const qsizetype equals = item.indexOf('=');
        if (equals < 0) {
            query.remove(decoded(item));
        } else {
            query.insert(decoded(item.left(equals)), decoded(item.mid(equals + 1)));
        }
    }
    return query;
}

LoopbackHttpServer::Reply GoogleRedirectListener::handle(
    const LoopbackHttpServer::Request& request) {
    const QByteArray target = request.target;
    const qsizetype end = target.indexOf('?');
    const QByteArray path = (end < 0 ? target : target.left(end)).split('#').first();
    if (request.method != "GET" || QUrl::fromPercentEncoding(path) != kPath) {
        return {LoopbackHttpServer::notFound(), {}};
    }
    const Query query = queryItems(target);
    const bool goesOn = query.contains(QStringLiteral("code")) &&
                        !query.contains(QStringLiteral("error")) && !expectedState().isEmpty() &&
                        query.value(QStringLiteral("state")) == expectedState();
    LoopbackHttpServer::Reply reply{LoopbackHttpServer::htmlPage(page(goesOn)), {}};
    // A bare "/oauth2callback?" also parses to no items, so it gets a page without ending the
    // wait.
    if (!query.isEmpty()) {
        reply.then = handOn(query);
    }
    return reply;
}
