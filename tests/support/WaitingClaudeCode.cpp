/*
 * Sets up the silent server answers first, then writes the login and the settings that lead an
 * application to that server. Both service addresses are the same, so the server tells the two
 * kinds of request apart by path alone.
 */
#include "WaitingClaudeCode.h"

#include "FakeHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Creates the parent folders first; a short write counts as a failure, just like a file that can't
// be opened.
bool write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace

bool plantWaitingClaudeCode(const QString& home, FakeHttpServer& server) {
    server.on("GET", kClaudeUsagePath, FakeHttpServer::Response::never());
    server.on("GET", kIconPath, FakeHttpServer::Response::never());
    const QString address = server.baseUrl().toString();
    return write(home + "/.claude/.credentials.json",
                 R"({"claudeAiOauth":{"accessToken":"sk-test","subscriptionType":"max"}})") &&
           write(home + "/.config/meterwick/com.dalvorne.quorbit.json",
                 QJsonDocument(QJsonObject{{"onboardingDone", true},
                                           {"websiteDefaultV1", true},
                                           {"claudeSource", "Claude Code"},
                                           {"serviceAddress.anthropicApi", address},
                                           {"serviceAddress.faviconService", address}})
                     .toJson());
}
