#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Where a running Antigravity language server may answer: base addresses to try in order
// ("http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", no trailing slash; never empty
// when found) and the CSRF token its requests must carry.
struct LanguageServerCandidates {
    QList<QUrl> baseUrls;
    QString csrfToken;

    friend bool operator==(const LanguageServerCandidates&,
                           const LanguageServerCandidates&) = default;
};
