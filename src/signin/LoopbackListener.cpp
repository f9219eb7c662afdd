/*
 * Turns one browser request into a page and, when it is a GET on the expected path, a result for
 * the waiting flow. handle() only builds the reply; the result travels in the function from
 * handOn(), which the server runs after writing the page. A 404 carries no such function, so the
 * wait goes on.
 */
#include "signin/LoopbackListener.h"

#include <QUrl>
#include <QUrlQuery>

LoopbackListener::LoopbackListener(Clock& clock, quint16 port, QString path, Pages pages,
                                   QObject* parent)
    : RedirectListener(clock, port, parent), path_(std::move(path)), pages_(std::move(pages)) {}

QByteArray LoopbackListener::page(bool signedIn) const {
    const QString& headline = signedIn ? pages_.signedInHeadline : pages_.notFinishedHeadline;
    const QString& text = signedIn ? pages_.signedInText : pages_.notFinishedText;
    const QString html =
        QStringLiteral(
            "<html><body "
            "style=\"font-family:-apple-system;text-align:center;padding-top:30vh\">\n<h2>") +
        headline.toHtmlEscaped() + QStringLiteral("</h2>\n<p>") + text.toHtmlEscaped() +
        QStringLiteral("</p></body></html>");
    return html.toUtf8();
}

LoopbackHttpServer::Reply LoopbackListener::handle(const LoopbackHttpServer::Request& request) {
    if (request.method != "GET") {
        return {LoopbackHttpServer::notFound(), {}};
    }
    // The host is only there to make a full URL that QUrl can split; nothing connects to it.
    const QUrl url(QStringLiteral("http://localhost") + QString::fromUtf8(request.target),
                   QUrl::StrictMode);
    if (!url.isValid() || url.path(QUrl::FullyDecoded) != path_) {
        return {LoopbackHttpServer::notFound(), {}};
    }
    const QUrlQuery query(url);
    // Keeps an absent item (nullopt) apart from one that is present but empty.
    const auto value = [&query](const QString& name) -> std::optional<QString> {
        if (!query.hasQueryItem(name)) {
            return std::nullopt;
        }
        return query.queryItemValue(name, QUrl::FullyDecoded);
    };
    const std::optional<QString> code = value(QStringLiteral("code"));
    const std::optional<QString> state = value(QStringLiteral("state"));
    // The expected state is empty while nothing waits; without that check a request with "state="
    // would match it.
    const bool matches = state && !expectedState().isEmpty() && *state == expectedState();

    // Starts as a mismatch, so a code with a wrong state is never passed on. A success leaves this
    // error in place, so ok() has to be checked before `error` is read.
    Result result{std::nullopt, BrowserLoginError::stateMismatch()};
    if (matches && code) {
        result.code = code;
    } else if (matches) {
        // Only a redirect that carries our state may speak for the provider.
        if (const auto description = value(QStringLiteral("error_description"))) {
            result.error = BrowserLoginError{*description};
        } else if (const auto error = value(QStringLiteral("error"))) {
            result.error = BrowserLoginError{*error};
        } else {
            result.error = BrowserLoginError::cancelled();
        }
    }
    // Read before `result` is moved into the reply, so that page and result agree.
    const bool ok = result.ok();
    return {LoopbackHttpServer::htmlPage(page(ok)), handOn(std::move(result))};
}
