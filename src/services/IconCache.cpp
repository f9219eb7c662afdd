/*
 * Fills a table of tool icons from a folder on disk and downloads those it lacks. loadCached()
 * publishes each readable icon and notes the other tools in missing_, which fetchMissing() takes
 * over, so it has work only after loadCached() has run. Disk and network bytes pass the same size
 * check before they reach images_, and each accepted icon is also offered to the widgets' folder.
 * The downloads are coroutines that may outlast the object, so they look whether it still exists
 * before touching it again.
 */
#include "services/IconCache.h"

#include "model/ServiceAddresses.h"
#include "model/SiteLabels.h"
#include "platform/CappedFile.h"
#include "platform/HttpFetch.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

namespace {

constexpr int kMaxRedirects = 3;

QString iconFile(const QString& folder, const QString& tool) {
    return folder + QLatin1Char('/') + tool + QStringLiteral(".png");
}

// Decodes `bytes` only when their header promises a picture of a sane size.
QImage readBounded(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked of the reader before read(), so a small file that claims 20000 × 20000 pixels is
    // turned down before memory is taken for its pixels. A header that gives no size is turned
    // down as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > IconCache::kMaxSide ||
        size.height() > IconCache::kMaxSide) {
        return {};
    }
    const QImage image = reader.read();
    // A failed decode gives a null image of width 0, so this one test drops both broken and too
    // narrow pictures: 16 pixels wide fails, 32 passes.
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
    return Paths::cacheFolder() + QStringLiteral("/icons");
}

QString IconCache::formerIconsDirectory() {
    return Paths::dataHome() + QStringLiteral("/meterwick/icons");
}

void IconCache::moveIcons(const QString& from, const QString& to) {
    const QFileInfo old(from);
    // A link in place of the folder is left alone, since following it would work on files
    // somewhere else.
    if (!old.isDir() || old.isSymLink()) {
        return;
    }
    SafeFile::makeFolder(to);
    for (const QString& tool : domains().keys()) {
        const QString source = iconFile(from, tool);
        if (!QFileInfo::exists(iconFile(to, tool))) {
            // Copied, not renamed: the two folders may lie on different file systems. Only an
            // icon file itself: a link planted there could lead to any file of the user's.
            if (const auto bytes = CappedFile::read(source, kMaxBytes, CappedFile::Links::refuse)) {
                if (SafeFile::replace(iconFile(to, tool), *bytes)) {
                    continue;
                }
            }
        }
        QFile::remove(source);
    }
    QDir().rmdir(from);
}

IconCache::IconCache(const Defaults& defaults, Clock& clock, QString cacheFolder,
                     QString appGroupFolder, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      clock_(clock),
      dir_(std::move(cacheFolder)),
      appGroupFolder_(std::move(appGroupFolder)) {}

void IconCache::start() {
    loadCached();
    fetchMissing();
}

void IconCache::loadCached() {
    SafeFile::makeFolder(dir_);
    // The list is built afresh, so a second call doesn't enter a tool twice.
    missing_.clear();
    for (auto it = domains().cbegin(); it != domains().cend(); ++it) {
        // Only an icon file itself: a link planted here would be copied to the widgets.
        if (const auto bytes =
                CappedFile::read(iconFile(dir_, it.key()), kMaxBytes, CappedFile::Links::refuse)) {
            const QImage image = readBounded(*bytes);
            // A file that exists but doesn't decode falls through to missing_, and the download
            // then replaces it.
            if (!image.isNull()) {
                publish(it.key(), image);
                mirrorIcon(it.key(), *bytes);
                continue;
            }
        }
        missing_.append(it.key());
    }
}

void IconCache::fetchMissing() {
    // The exchange empties missing_ before the first download starts, which is why a second call
    // finds nothing to fetch.
    for (const QString& tool : std::exchange(missing_, {})) {
        QCoro::connect(fetchIcon(tool, domains().value(tool), iconFile(dir_, tool)), this, [] {});
    }
}

QCoro::Task<> IconCache::fetchIcon(QString tool, QString site, QString file) {
    // The texts are taken by value because the coroutine still needs them after its caller's
    // temporaries are gone.
    QUrl url = ServiceAddresses(defaults_).url(ServiceAddresses::Service::faviconService,
                                               QStringLiteral("/s2/favicons"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("domain"), site);
    query.addQueryItem(QStringLiteral("sz"), QStringLiteral("128"));
    url.setQuery(query);
    if (!url.isValid()) {
        co_return;
    }
    QNetworkRequest request(url);
    // The service answers from another of its hosts; nothing secret goes with the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Manual means that Qt neither adds stored cookies to the request nor keeps those of the
    // answer.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Counted only after the address has passed, so the early return above needs no matching
    // decrement.
    ++pending_;
    // The object can be destroyed while the download is awaited; the guard turns null then, and no
    // member may be used, pending_ included.
    QPointer<IconCache> self(this);
    const HttpResponse response =
        co_await httpFetch(network_, request, clock_, {"GET", {}, kDeadlineSeconds, kMaxBytes});
    if (!self) {
        co_return;
    }
    --pending_;
    if (!response.answered() || response.status != 200) {
        co_return;
    }
    const QImage image = readBounded(response.body);
    if (image.isNull()) {
        co_return;
    }
    // The bytes are stored as received, not encoded again. The icon is shown even if writing
    // fails; the file is then still absent at the next start and is fetched again.
    SafeFile::replace(file, response.body);
    publish(tool, image);
    mirrorIcon(tool, response.body);
}

void IconCache::mirrorIcon(const QString& tool, const QByteArray& bytes) {
    if (appGroupFolder_.isEmpty()) {
        return;
    }
    const QString folder = appGroupFolder_ + QStringLiteral("/icons");
    SafeFile::makeFolder(folder);
    const QString target = iconFile(folder, tool);
    // Whatever stands there (a link too) is the widgets' copy and stays.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        return;
    }
    SafeFile::replace(target, bytes);
}

void IconCache::publish(const QString& tool, const QImage& image) {
    images_.insert(tool, image);
    emit imagesChanged();
}
