/*
 * Checks that SecretScrub::scrub puts a single … in place of a secret, whichever encoding it turns
 * up in, and leaves other text as it was. Each data row pairs a text with its expected result, and
 * one list of secrets serves all rows. Some rows build the encoded form from the token with the
 * helpers, others spell it out.
 */
#include "platform/SecretScrub.h"

#include <QUrl>
#include <QtTest>

namespace {

// Percent-encoding escapes the +, / and =, and eight bytes make base64 end in one =, so the row
// without padding really differs.
const QString kToken = QStringLiteral("tk+9/Qz=");

QString percent(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString base64(const QString& text, QByteArray::Base64Options options = {}) {
    return QString::fromLatin1(text.toUtf8().toBase64(options));
}

}  // namespace

class TestSecretScrub : public QObject {
    Q_OBJECT

private slots:
    void everyFormIsTakenOut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scrubbed");
        QTest::newRow("raw") << "key " + kToken + " refused"
                             << "key … refused";
        QTest::newRow("percent-encoded") << "GET /x?ckAPIToken=" + percent(kToken) + "&y=1"
                                         << "GET /x?ckAPIToken=…&y=1";
        QTest::newRow("lower-case escapes") << "?k=tk%2b9%2fQz%3d"
                                            << "?k=…";
        QTest::newRow("only some characters encoded") << "?k=tk%2B9/Qz%3d"
                                                      << "?k=…";
        // %252B decodes to %2B and only then to +, so a single round of decoding would not reveal
        // the token.
        QTest::newRow("encoded twice") << "?k=tk%252B9%252FQz%253D"
                                       << "?k=…";
        QTest::newRow("base64") << "Basic " + base64(kToken) << "Basic …";
        QTest::newRow("base64 without padding")
            << "[" + base64(kToken, QByteArray::OmitTrailingEquals) + "]"
            << "[…]";
        QTest::newRow("URL-safe base64") << base64(kToken, QByteArray::Base64UrlEncoding) << "…";
        QTest::newRow("percent-encoded base64") << percent(base64(kToken)) << "…";
        QTest::newRow("twice in a line") << kToken + " and " + percent(kToken) << "… and …";
        // The secret ends in a space, so the last plus has to go too.
        QTest::newRow("a space as a plus sign") << QStringLiteral("?p=open+sesame+") << "?p=…";
        QTest::newRow("non-ASCII, encoded and raw")
            << QStringLiteral("geheim-%C3%BC / geheim-ü") << "… / …";
        QTest::newRow("a near miss stays") << "tk+9/Qy="
                                           << "tk+9/Qy=";
        QTest::newRow("nothing to scrub") << "HTTP 500"
                                          << "HTTP 500";
    }
    void everyFormIsTakenOut() {
        QFETCH(QString, text);
        QFETCH(QString, scrubbed);
        // The null string must match nothing: "HTTP 500" has to come back unchanged with it in the
        // list.
        const QStringList secrets{kToken, QStringLiteral("open sesame "),
                                  QStringLiteral("geheim-ü"), QString()};
        QCOMPARE(SecretScrub::scrub(text, secrets), scrubbed);
    }
};

QTEST_GUILESS_MAIN(TestSecretScrub)
#include "tst_secretscrub.moc"
