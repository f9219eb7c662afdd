#pragma once

#include "signin/BrowserLoginError.h"
#include "signin/LoopbackHttpServer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;

// The page the browser shows after the redirect. Texts are plain; they are HTML-escaped when
// sent.
struct LoopbackPages {
    QString signedInHeadline = QStringLiteral("You're signed in");
    QString signedInText = QStringLiteral("You can close this tab and go back to Meterwick.");
    QString notFinishedHeadline = QStringLiteral("Sign-in didn't finish");
    QString notFinishedText = QStringLiteral("Go back to Meterwick and try again.");
};

// Receives the browser's redirect at the end of an OAuth sign-in, once: a GET of exactly
// `path` on 127.0.0.1:`port`. It answers the browser with a short page and hands the flow the
// authorisation code, or why there is none.
//
// The success page and the code are given only for a redirect whose "state" equals the one the
// flow expects; any other request on the path ends the sign-in as not matching, so no other web
// page can sign the user in or put its own words into the failure. Other paths and methods get
// 404 and the sign-in keeps waiting. The result is delivered at most once per start, after the
// listener has stopped (the port is closed by then). Main thread only.
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    using Pages = LoopbackPages;
    // The code of a matching redirect, or the failure.
    struct Result {
        std::optional<QString> code;
        BrowserLoginError error;
        bool ok() const { return code.has_value(); }
    };
    using Completion = std::function<void(Result)>;

    // `port` 0 takes any free port (tests read it back with port()).
    LoopbackListener(Clock& clock, quint16 port, QString path, Pages pages = {},
                     QObject* parent = nullptr);

    // Waits for one redirect carrying `expectedState`. With `timeoutSeconds` > 0 the sign-in
    // ends with "Sign-in timed out. Try again." after that long (on the clock). A start while
    // another waits replaces it; the earlier completion is never called. When the port can't
    // be opened nothing waits and the reason is returned.
    std::optional<QString> start(QString expectedState, double timeoutSeconds,
                                 Completion completion);
    // Stops waiting without calling the completion. Safe at any time.
    void stop();

    bool isWaiting() const { return completion_ != nullptr; }
    // The port listened on while waiting.
    quint16 port() const { return server_.port(); }

    // The page shown to the browser, as sent.
    QByteArray page(bool signedIn) const;

private:
    LoopbackHttpServer::Reply handle(const LoopbackHttpServer::Request& request);
    void deliver(Result result);

    Clock& clock_;
    quint16 requestedPort_;
    QString path_;
    Pages pages_;
    LoopbackHttpServer server_;
    QString expectedState_;
    Completion completion_;
    quint64 session_ = 0;
};
