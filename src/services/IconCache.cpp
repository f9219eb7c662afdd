#include "services/IconCache.h"

#include "model/ServiceAddresses.h"
#include "model/SiteLabels.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

constexpr int kMaxRedirects = 3;

QString iconFile(const QString& folder, const QString& tool) {
    return folder + QLatin1Char('/') + tool + QStringLiteral(".png");
}

// Decodes `device` only when its header promises a picture of a sane size.
QImage readBounded(QIODevice* device) {
    QImageReader reader(device);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > IconCache::kMaxSide ||
        size.height() > IconCache::kMaxSide) {
        return {};
    }
    const QImage image = reader.read();
    return image.width() >= IconCache::kMinWidth ? image : QImage();
}

}  // namespace

const QMap<QString, QString>& IconCache::domains() {
    static const QMap<QString, QString> sites{
        {QStringLiteral("claude"), SiteLabels::claude},
        {QStringLiteral("codex"), SiteLabels::chatgpt},
        {QStringLiteral("gemini"), SiteLabels::gemini},
        {QStringLiteral("grok"), SiteLabels::grok},
        {QStringLiteral("cursor"), SiteLabels::cursor},
    };
    return sites;
}

QString IconCache::iconsDirectory() {
    return Paths::dataHome() + QStringLiteral("/meterwick/icons");
}

IconCache::IconCache(const Defaults& defaults, QString cacheFolder, QString appGroupFolder,
                     QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      dir_(std::move(cacheFolder)),
      appGroupFolder_(std::move(appGroupFolder)) {
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void IconCache::start() {
    loadCached();
    fetchMissing();
}

void IconCache::loadCached() {
    QDir().mkpath(dir_);
    missing_.clear();
    for (auto it = domains().cbegin(); it != domains().cend(); ++it) {
        QFile cached(iconFile(dir_, it.key()));
        if (cached.size() <= kMaxBytes && cached.open(QIODevice::ReadOnly)) {
            const QImage image = readBounded(&cached);
            if (!image.isNull()) {
                publish(it.key(), image);
                mirrorIcon(it.key());
                continue;
            }
        }
        missing_.append(it.key());
    }
}

void IconCache::fetchMissing() {
    for (const QString& tool : std::exchange(missing_, {})) {
        fetchIcon(tool, domains().value(tool), iconFile(dir_, tool));
    }
}

void IconCache::fetchIcon(const QString& tool, const QString& site, const QString& file) {
    QUrl url = ServiceAddresses(defaults_).url(ServiceAddresses::Service::faviconService,
                                               QStringLiteral("/s2/favicons"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("domain"), site);
    query.addQueryItem(QStringLiteral("sz"), QStringLiteral("128"));
    url.setQuery(query);
    if (!url.isValid()) {
        return;
    }
    QNetworkRequest request(url);
    // The service answers from another of its hosts; nothing secret goes with the request.
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = network_.get(request);
    ++pending_;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, tool, file] {
        reply->deleteLater();
        --pending_;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            return;
        }
        QByteArray body = reply->read(kMaxBytes + 1);
        if (body.size() > kMaxBytes) {
            return;
        }
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadOnly);
        const QImage image = readBounded(&buffer);
        if (image.isNull()) {
            return;
        }
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(body);
            out.commit();
        }
        publish(tool, image);
        mirrorIcon(tool);
    });
}

void IconCache::mirrorIcon(const QString& tool) {
    if (appGroupFolder_.isEmpty()) {
        return;
    }
    const QString folder = appGroupFolder_ + QStringLiteral("/icons");
    QDir().mkpath(folder);
    const QString target = iconFile(folder, tool);
    if (QFile::exists(target)) {
        return;
    }
    QFile::copy(iconFile(dir_, tool), target);
}

void IconCache::publish(const QString& tool, const QImage& image) {
    images_.insert(tool, image);
    emit imagesChanged();
}
