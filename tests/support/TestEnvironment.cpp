/*
 * Points the process's environment variables at a temporary folder, then opens the settings suites
 * and builds `env` from them. The variables must be set first, since the paths of the suites are
 * worked out after that. Request checks look at the replies that are still children of `network`.
 */
#include "TestEnvironment.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>

#include <algorithm>

TestEnvironment::TestEnvironment() {
    savedHome_ = qgetenv("HOME");
    QDir().mkpath(home());
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir_.path() + QStringLiteral("/cache")).toUtf8());
    qunsetenv("CODEX_HOME");
    reopenDefaults();
}

TestEnvironment::~TestEnvironment() {
    // `env` goes before the suites and the network manager it was built from.
    env.reset();
    qputenv("HOME", savedHome_);
}

QString TestEnvironment::writeHomeFile(const QString& relativePath,
                                       const QByteArray& contents) const {
    const QString path = home() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
    return path;
}

int TestEnvironment::requestsUnderWay() const {
    const QList<QNetworkReply*> replies = network.findChildren<QNetworkReply*>();
    return int(std::count_if(replies.begin(), replies.end(),
                             [](const QNetworkReply* reply) { return !reply->isFinished(); }));
}

// Stricter than requestsUnderWay() being 0: a finished reply still counts until it is deleted, and
// deleteLater needs the event loop to run.
bool TestEnvironment::answersTakenIn() const {
    return network.findChildren<QNetworkReply*>().isEmpty();
}

void TestEnvironment::reopenDefaults() {
    env.reset();
    defaults = std::make_unique<Defaults>(Paths::suiteFile(Paths::kStandardSuite));
    groupDefaults = std::make_unique<Defaults>(Paths::suiteFile(Paths::kAppGroup));
    makeEnvironment();
}

void TestEnvironment::makeEnvironment() {
    // `simulateFreshInstall` is read once here, so a test that changes it has to call
    // reopenDefaults() to see the effect; unset counts as false.
    env = std::make_unique<Environment>(Environment{
        clock, *defaults, *groupDefaults, network, home(), Paths::appGroupFolder(),
        defaults->boolean(QStringLiteral("simulateFreshInstall")).value_or(false), QString()});
}
