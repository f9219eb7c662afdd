#pragma once

#include "readers/web/HiddenPageReader.h"
#include "readers/web/WebProvider.h"

#include <QJsonValue>

class DownloadedReaders;

// A tool's limits read from the tool's website in a hidden page, driven by a WebProvider: its
// script answers {bars, plan, raw} or {error, status}. A downloaded reader for the tool, when
// one applies to `raw`, wins over the script's own bars.
class WebUsage final : public HiddenPageReader {
    Q_OBJECT
public:
    WebUsage(WebProfile& profile, WebProvider provider, const DownloadedReaders& downloaded,
             QObject* parent = nullptr);

    const WebProvider& provider() const { return provider_; }

    // Whether a live, non-empty sign-in cookie of the provider is in the shared profile.
    bool hasAuthCookie();

    // One bar object of an answer: `id` and `label` texts and a numeric `percent` (kept within
    // 0..100), or nothing.
    static std::optional<LimitBar> parseBar(const QJsonValue& value);
    // Epoch seconds (milliseconds above 1e10) rounded to the minute, or an ISO 8601 text.
    static std::optional<QDateTime> parseResetDate(const QJsonValue& value);

protected:
    QString script() const override { return provider_.script; }
    bool mayAsk() override;
    LimitsResult readAnswer(const QJsonObject& answer, const QDateTime& now) override;
    bool ownsCookieDomain(const QString& domain) const override;
    LoginSetup loginSetup() const override;

private:
    WebProvider provider_;
    const DownloadedReaders& downloaded_;
};
