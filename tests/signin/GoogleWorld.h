#pragma once

#include "FakeHttpServer.h"
#include "FakeLoginFailureAlert.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "LoopbackClient.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "model/ServiceAddresses.h"
#include "readers/DownloadedReaders.h"
#include "signin/GoogleSignIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>

#include <memory>

// The Google sign-in against fake Google hosts on 127.0.0.1: accounts and tokens on `google`,
// Cloud Code on `daily` and `main`. The redirect port is picked free; the test plays the browser.
class GoogleWorld {
public:
    static GoogleSignIn::Settings testSettings() {
        return {QStringLiteral("google-client"),
                QStringLiteral("GOCSPX-abcdefghijklmnopqrstuvwxyz12"),
                QStringLiteral("https://www.googleapis.com"), 0};
    }

    explicit GoogleWorld(GoogleSignIn::Settings settings = testSettings()) {
        using Service = ServiceAddresses::Service;
        const auto point = [this](Service service, const FakeHttpServer& server) {
            world.defaults->setString(ServiceAddresses::settingKey(service),
                                      server.baseUrl().toString());
        };
        point(Service::googleAccounts, google);
        point(Service::googleOAuth, google);
        point(Service::cloudCodeDaily, daily);
        point(Service::cloudCode, main);
        settings_ = std::move(settings);
    }

    // Made on first use, so a test can put an item into the keyring first.
    GoogleSignIn& signIn() {
        if (!object_) {
            object_ = std::make_unique<GoogleSignIn>(
                BrowserSignIn::Context{*world.env, secrets, workspace, alert, downloaded},
                settings_);
        }
        return *object_;
    }

    // Drops the sign-in, as quitting the application does; exists() tells whether it was made.
    void destroy() { object_.reset(); }
    bool exists() const { return object_ != nullptr; }

    // Starts the sign-in; the address the browser was sent to, or empty.
    QUrl start() {
        const qsizetype before = workspace.opened.size();
        signIn().signIn();
        return workspace.opened.size() > before ? workspace.opened.last() : QUrl();
    }
    static QString stateOf(const QUrl& authorize) {
        return QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));
    }
    // The browser comes back to `target` ("{state}" stands for the authorisation's state).
    QByteArray redirect(const QUrl& authorize, QString target) {
        target.replace(QStringLiteral("{state}"), stateOf(authorize));
        return get(signIn().listener().port(), target.toUtf8());
    }
    // Waits until no sign-in is under way.
    bool settle() {
        return QTest::qWaitFor([this] { return !signIn().signingIn(); }, 5000);
    }

    std::optional<GoogleCredentials> stored() const {
        const auto it = secrets.items.constFind({GoogleSignIn::kService, GoogleSignIn::kAccount});
        if (it == secrets.items.constEnd()) {
            return std::nullopt;
        }
        return GoogleCredentials::fromJson(*it);
    }
    void store(const GoogleCredentials& credentials) {
        secrets.items.insert({GoogleSignIn::kService, GoogleSignIn::kAccount},
                             credentials.toJson());
    }
    // A stored sign-in whose token runs out `seconds` from now.
    GoogleCredentials storeExpiring(double seconds,
                                    std::optional<QString> refresh = "old-refresh") {
        const GoogleCredentials credentials{QStringLiteral("old-access"), refresh,
                                            world.clock.now().addMSecs(qint64(seconds * 1000))};
        store(credentials);
        runTask(signIn().loadStored());
        return credentials;
    }

    static QByteArray tokens(const QString& access, const QJsonValue& expiresIn = 3600,
                             const QString& refresh = "new-refresh") {
        QJsonObject answer{{"access_token", access}, {"expires_in", expiresIn}};
        if (!refresh.isNull()) {
            answer.insert("refresh_token", refresh);
        }
        return QJsonDocument(answer).toJson();
    }
    // A quota summary with one Gemini five-hour bucket `used` percent spent.
    static QByteArray quota(double used) {
        const QJsonObject bucket{{"window", "5h"}, {"remainingFraction", 1 - used / 100}};
        const QJsonObject group{{"displayName", "Gemini Models"}, {"buckets", QJsonArray{bucket}}};
        return QJsonDocument(QJsonObject{{"groups", QJsonArray{group}}}).toJson();
    }
    static QMap<QString, QString> fields(const FakeHttpServer::Request& request) {
        QMap<QString, QString> fields;
        for (const auto& [name, value] :
             QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded)) {
            fields.insert(name, value);
        }
        return fields;
    }

    static inline const QString kTokenPath = QStringLiteral("/token");
    static inline const QString kLoadPath = QStringLiteral("/v1internal:loadCodeAssist");
    static inline const QString kQuotaPath = QStringLiteral("/v1internal:retrieveUserQuotaSummary");

    TestEnvironment world;
    DownloadedReaders downloaded;
    FakeHttpServer google;
    FakeHttpServer daily;
    FakeHttpServer main;
    FakeSecretStore secrets;
    FakeWorkspace workspace;
    FakeLoginFailureAlert alert;

private:
    GoogleSignIn::Settings settings_;
    std::unique_ptr<GoogleSignIn> object_;
};
