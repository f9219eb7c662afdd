/*
 * Builds a server's TLS settings in memory: a P-256 key, a certificate that names itself as
 * issuer, alternative names where there are some, then the signature. OpenSSL makes the key and
 * the certificate, and Qt reads both back from PEM text, so neither goes through a file.
 */
#include "SelfSignedCertificate.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;

// Copies the bytes, because `data` points into the BIO's own buffer, which goes when the BIO is
// freed.
QByteArray pem(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

}  // namespace

QSslConfiguration selfSignedServerConfiguration(const QStringList& names) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    Owned<X509, X509_free> certificate(X509_new());
    // X.509 versions count from zero: 2 means v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());

    // This name belongs to the certificate, so it is changed in place and must not be freed here.
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    const QByteArray commonName = names.value(0, QStringLiteral("test")).toUtf8();
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.constData()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate.get(), subject);

    QStringList alternatives;
    for (const QString& name : names) {
        alternatives.append(
            (QHostAddress(name).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + name);
    }
    if (!alternatives.isEmpty()) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
        const QByteArray value = alternatives.join(QLatin1Char(',')).toUtf8();
        Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, value.constData()));
        X509_add_ext(certificate.get(), extension.get(), -1);
    }
    // The signature covers every field set above, so a change to the certificate after this point
    // would make it invalid.
    X509_sign(certificate.get(), key.get(), EVP_sha256());

    Owned<BIO, BIO_free_all> certificatePem(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certificatePem.get(), certificate.get());
    Owned<BIO, BIO_free_all> keyPem(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(pem(certificatePem.get()), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(pem(keyPem.get()), QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
