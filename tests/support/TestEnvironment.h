#pragma once

#include "FakeClock.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

// A private world for one test: HOME and the XDG folders point into a fresh temporary folder
// (so every file the code touches lands there), time is a FakeClock, and both settings suites
// are files in that folder. Make a new one per test function for isolation.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString home() const { return dir_.path() + QStringLiteral("/home"); }
    // Writes `contents` to `relativePath` below HOME, creating folders.
    QString writeHomeFile(const QString& relativePath, const QByteArray& contents) const;
    // Re-opens both suites from their files, as a restart would.
    void reopenDefaults();

    // Requests made through `network` whose answer (or failure) is not in yet. An answer comes
    // only after the server has seen the request, so with none under way every request made so
    // far has reached its server or failed on the way.
    int requestsUnderWay() const;
    // Whether whoever asked has taken in every answer of `network`: our fetches let go of a
    // reply (deleteLater) once they have read its answer and gone on with it.
    bool answersTakenIn() const;

    FakeClock clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Defaults> groupDefaults;
    QNetworkAccessManager network;
    std::unique_ptr<Environment> env;

private:
    void makeEnvironment();

    QTemporaryDir dir_;
    QByteArray savedHome_;
};
