/*
 * Builds the Diagnostics page from the settings context, passing it the store, the running build's
 * origin and a function that starts a problem report's send.
 */
#include "services/DailyDiagnostics.h"
#include "ui/settings/DiagnosticsPage.h"
#include "ui/settings/SettingsPages.h"

namespace {

// A coroutine of its own, so the send keeps its arguments in its frame and no lambda's.
QCoro::Task<std::optional<DailyDiagnostics::SendError>> sendThrough(DailyDiagnostics* diagnostics,
                                                                    QString tool, QString message,
                                                                    QString contact) {
    // The pointer may be null; that ends as an ordinary failed send, so the caller has one kind of
    // result to handle.
    if (!diagnostics) {
        co_return DailyDiagnostics::SendError::failed;
    }
    co_return co_await diagnostics->send(std::move(tool), std::move(message), std::move(contact));
}

}  // namespace

QWidget* SettingsPages::diagnostics(const SettingsContext& context) {
    DailyDiagnostics* diagnostics = context.services.diagnostics;
    return new DiagnosticsPage(
        context.store,
        [diagnostics](QString tool, QString message, QString contact) {
            // The three strings are moved on into the coroutine's parameters.
            return sendThrough(diagnostics, std::move(tool), std::move(message),
                               std::move(contact));
        },
        DiagnosticsRows::Origin::current());
}
