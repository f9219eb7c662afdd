#pragma once

#include "FakeHttpServer.h"
#include "FakeLoginFailureAlert.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "model/ServiceAddresses.h"
#include "readers/DownloadedReaders.h"
#include "signin/CursorLogin.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

// Cursor's login poll against a fake Cursor API on 127.0.0.1; the test plays the browser and the
// web profile (it decides whether a cookie counts as stored).
class CursorWorld {
public:
    explicit CursorWorld(CursorLogin::StoreCookie storeCookie = nullptr)
        : login(
              {*world.env, secrets, workspace, alert, downloaded},
              storeCookie ? std::move(storeCookie)
                          : [this](QNetworkCookie cookie) { return keep(std::move(cookie)); }) {
        using Service = ServiceAddresses::Service;
        world.defaults->setString(ServiceAddresses::settingKey(Service::cursorApi),
                                  api.baseUrl().toString());
        world.defaults->setString(ServiceAddresses::settingKey(Service::cursorWebsite),
                                  "https://cursor.example");
    }

    // A poll still waiting for its turn or for its answer ends, so it leaves nothing behind. A
    // test may end as soon as Cursor has seen a poll, before its answer is in: that answer is
    // waited for here (the request's time-out stays on the clock until it is), however slow the
    // machine.
    ~CursorWorld() {
        login.cancel();
        world.clock.advance(CursorLogin::kPollWait);
        (void)QTest::qWaitFor([this] { return !world.clock.nextDue(); }, kSlowest);
    }

    // Starts a sign-in; the login page the browser was sent to.
    QUrl start() {
        login.start(QStringLiteral("cursor"), [this] { ++completions; });
        return workspace.opened.isEmpty() ? QUrl() : workspace.opened.last();
    }
    // Whether a poll waits for its next turn (within `ms` of real time, for the last answer to
    // come in).
    bool polling(int ms = kSlowest) {
        return QTest::qWaitFor(
            [this] {
                const std::optional<double> due = world.clock.nextDue();
                return due && *due <= CursorLogin::kPollWait;
            },
            ms);
    }
    // Moves on by one poll wait and waits (in real time) for the poll it sends.
    bool nextPoll() {
        if (!polling()) {
            return false;
        }
        const qsizetype before = api.requests(kPollPath).size();
        world.clock.advance(CursorLogin::kPollWait);
        return QTest::qWaitFor([&] { return api.requests(kPollPath).size() > before; }, kSlowest);
    }
    bool ended() const { return completions > 0 || !alert.shown.isEmpty(); }

    // An access token whose payload holds `claims`.
    static QString token(const QJsonObject& claims) {
        return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
               QString::fromLatin1(
                   QJsonDocument(claims)
                       .toJson(QJsonDocument::Compact)
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
               QStringLiteral(".c2ln");
    }
    static QByteArray answer(const QString& accessToken, const QJsonValue& authId = {}) {
        QJsonObject object{{"accessToken", accessToken}};
        if (!authId.isUndefined()) {
            object.insert("authId", authId);
        }
        return QJsonDocument(object).toJson();
    }

    static inline const QString kPollPath = QStringLiteral("/auth/poll");
    // Real milliseconds an answer on 127.0.0.1 may take on a loaded machine.
    static constexpr int kSlowest = 20000;

    TestEnvironment world;
    DownloadedReaders downloaded;
    FakeHttpServer api;
    FakeSecretStore secrets;
    FakeWorkspace workspace;
    FakeLoginFailureAlert alert;
    QList<QNetworkCookie> cookies;  // handed to the profile
    bool profileTakesCookies = true;
    int completions = 0;
    CursorLogin login;

private:
    QCoro::Task<bool> keep(QNetworkCookie cookie) {
        cookies.append(cookie);
        co_return profileTakesCookies;
    }
};
