#pragma once

#include "signin/BrowserLoginError.h"
#include "signin/RedirectListener.h"

#include <QString>

#include <optional>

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
// listener has stopped (the port is closed by then). A time-out given to start() ends the sign-in
// with "Sign-in timed out. Try again.". Main thread only.
struct LoopbackResult {
    std::optional<QString> code;
    BrowserLoginError error;
    bool ok() const { return code.has_value(); }
};

class LoopbackListener : public RedirectListener<LoopbackResult> {
public:
    using Pages = LoopbackPages;
    // The code of a matching redirect, or the failure.
    using Result = LoopbackResult;

    // `port` 0 takes any free port (tests read it back with port()).
    LoopbackListener(Clock& clock, quint16 port, QString path, Pages pages = {},
                     QObject* parent = nullptr);

    // The page shown to the browser, as sent.
    QByteArray page(bool signedIn) const;

protected:
    LoopbackHttpServer::Reply handle(const LoopbackHttpServer::Request& request) override;
    Result timedOut() const override { return Result{std::nullopt, BrowserLoginError::timedOut()}; }

private:
    QString path_;
    Pages pages_;
};
