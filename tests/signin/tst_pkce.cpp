#include "signin/ChatGPTSignIn.h"
#include "signin/OAuthLogin.h"
#include "signin/Pkce.h"

#include <QRegularExpression>
#include <QTest>

using Fields = QMap<QString, QString>;

namespace {

int failingRandom(unsigned char*, int) {
    return 0;
}

QString jwt(const QByteArray& payload) {
    return QStringLiteral("e30.") +
           QString::fromLatin1(
               payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".sig");
}

}  // namespace

// The pieces every browser sign-in shares: PKCE, form bodies, the stored login, JWT payloads.
class TestPkce : public QObject {
    Q_OBJECT

private slots:
    void verifiersAreRandomBase64Url() {
        const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const auto verifier = Pkce::makeCodeVerifier();
            QVERIFY(verifier);
            QVERIFY2(alphabet.match(*verifier).hasMatch(), qPrintable(*verifier));
            QVERIFY(alphabet.match(Pkce::codeChallenge(*verifier)).hasMatch());
            seen.insert(*verifier);
        }
        QCOMPARE(seen.size(), 50);
        QVERIFY(!Pkce::makeCodeVerifier(&failingRandom));
    }

    void challengeIsS256OfRfc7636() {
        QCOMPARE(Pkce::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void formEncoding_data() {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << Fields{} << QByteArray();
        QTest::newRow("sorted by name")
            << Fields{{"state", "s"}, {"code", "c"}, {"grant_type", "g"}}
            << QByteArray("code=c&grant_type=g&state=s");
        QTest::newRow("reserved characters")
            << Fields{{"v", "a&b=c d+e/f:g?h"}} << QByteArray("v=a%26b%3Dc%20d%2Be%2Ff%3Ag%3Fh");
        QTest::newRow("unreserved stay") << Fields{{"v", "Az09-._~"}} << QByteArray("v=Az09-._~");
        QTest::newRow("utf-8 bytes")
            << Fields{{"n\u00e4me", "\u20ac"}} << QByteArray("n%C3%A4me=%E2%82%AC");
    }
    void formEncoding() {
        QFETCH(Fields, fields);
        QFETCH(QByteArray, body);
        QCOMPARE(formURLEncoded(fields), body);
    }

    void storedLoginReadsBack() {
        const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(1'800'000'000'250, Qt::UTC);
        const OAuthLogin bare{"a", "r", expiry, std::nullopt, std::nullopt};
        const QByteArray json = bare.toJson();
        QVERIFY(!json.contains("account"));
        QVERIFY(!json.contains("plan"));
        // Seconds since 2001, not since 1970.
        QVERIFY(json.contains("\"expiry\":821692800.25"));
        QCOMPARE(OAuthLogin::fromJson(json), bare);

        const OAuthLogin full{"a", "r", expiry, QString("acct"), QString("pro")};
        QCOMPARE(OAuthLogin::fromJson(full.toJson()), full);
    }

    void unreadableStoredLogins_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("access=a");
        QTest::newRow("no refresh") << QByteArray(R"({"access":"a","expiry":1})");
        QTest::newRow("no expiry") << QByteArray(R"({"access":"a","refresh":"r"})");
        QTest::newRow("expiry as text")
            << QByteArray(R"({"access":"a","refresh":"r","expiry":"1"})");
        QTest::newRow("empty refresh") << QByteArray(R"({"access":"a","refresh":"","expiry":1})");
        QTest::newRow("huge expiry")
            << QByteArray(R"({"access":"a","refresh":"r","expiry":1e300})");
    }
    void unreadableStoredLogins() {
        QFETCH(QByteArray, json);
        QVERIFY(!OAuthLogin::fromJson(json));
    }

    void jwtPayloads_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QJsonObject>("payload");
        const QJsonObject object{{"sub", "x"}};
        QTest::newRow("three pieces") << jwt(R"({"sub":"x"})") << object;
        QTest::newRow("padded middle")
            << QStringLiteral("e30.") +
                   QString::fromLatin1(QByteArray(R"({"sub":"x"})").toBase64()) +
                   QStringLiteral(".s")
            << object;
        QTest::newRow("two pieces") << QStringLiteral("e30.eyJzdWIiOiJ4In0") << QJsonObject();
        QTest::newRow("four pieces") << jwt(R"({"sub":"x"})") + ".more" << QJsonObject();
        QTest::newRow("length leaves one") << QStringLiteral("a.eyJzd.c") << QJsonObject();
        QTest::newRow("not base64") << QStringLiteral("a.e$J9.c") << QJsonObject();
        QTest::newRow("array payload") << jwt("[1]") << QJsonObject();
        QTest::newRow("empty") << QString() << QJsonObject();
    }
    void jwtPayloads() {
        QFETCH(QString, token);
        QFETCH(QJsonObject, payload);
        QCOMPARE(decodeJWTPayload(token), payload);
    }
};

QTEST_GUILESS_MAIN(TestPkce)
#include "tst_pkce.moc"
