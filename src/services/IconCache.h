#pragma once

#include <QHash>
#include <QImage>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class Clock;
class Defaults;

// The tools' website icons for the panel, the settings and the widgets. Each icon is fetched
// once from the favicon service ("serviceAddress.faviconService") and kept as "<tool id>.png" in
// the cache folder; the first copy also goes into the "icons" folder shared with the widgets,
// which is never overwritten. A download that fails is tried again at the next start.
//
// Answers are checked before they are kept: status 200, at most 1 MiB (read no further), within
// kDeadlineSeconds, an image of at most 1024 × 1024 pixels (known before decoding) and at least
// 32 pixels wide. Files are written beside their name and renamed over it, so a link planted in
// either folder is replaced, never written through; only regular files are read.
class IconCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kMaxSide = 1024;
    static constexpr int kMinWidth = 32;
    static constexpr double kDeadlineSeconds = 30;

    // The website whose icon each tool shows.
    static const QMap<QString, QString>& domains();
    // $XDG_CACHE_HOME/meterwick/icons
    static QString iconsDirectory();
    // Where earlier versions kept them: $XDG_DATA_HOME/meterwick/icons
    static QString formerIconsDirectory();
    // Moves the icons kept in `from` into `to` (unless `to` has its own) and removes `from` once
    // it is empty, so a move happens once. Only regular files move; a link is removed unread.
    static void moveIcons(const QString& from, const QString& to);

    // `appGroupFolder` empty: no shared copies.
    IconCache(const Defaults& defaults, Clock& clock, QString cacheFolder, QString appGroupFolder,
              QObject* parent = nullptr);

    // Loads the cached icons and starts the downloads of the missing ones.
    void start();
    // The two halves of start(), for a launch that may not download yet: loadCached() publishes
    // what the cache folder holds and contacts nothing; fetchMissing() starts the downloads of
    // the icons it lacked (once: a later call fetches nothing).
    void loadCached();
    void fetchMissing();

    const QHash<QString, QImage>& images() const { return images_; }
    const QString& dir() const { return dir_; }
    // Downloads under way.
    int pending() const { return pending_; }

signals:
    void imagesChanged();

private:
    QCoro::Task<> fetchIcon(QString tool, QString site, QString file);
    void mirrorIcon(const QString& tool, const QByteArray& bytes);
    void publish(const QString& tool, const QImage& image);

    const Defaults& defaults_;
    Clock& clock_;
    QString dir_;
    QString appGroupFolder_;
    QHash<QString, QImage> images_;
    QStringList missing_;
    // Our own: no cookies, no cache, nothing shared with the readers' sessions.
    QNetworkAccessManager network_;
    int pending_ = 0;
};
