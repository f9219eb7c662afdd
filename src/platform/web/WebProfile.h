#pragma once

#include "platform/web/CookieRecord.h"

#include <QNetworkCookie>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class Clock;
class QWebEngineProfile;
struct Environment;

// The one web profile that every page of the application uses (hidden readers, login windows
// and their popups), so that a sign-in in a login window is seen by every reader. It keeps its
// cookies and storage on disk, or nothing at all when the application simulates a fresh install.
// Made on first use: the browser engine costs memory, so nothing starts it before a page is
// needed. Main thread only.
class WebProfile : public QObject {
    Q_OBJECT
public:
    // What the websites see: an ordinary desktop browser.
    static const QString safariUserAgent;

    explicit WebProfile(const Environment& env, QObject* parent = nullptr);
    ~WebProfile() override;

    QWebEngineProfile* profile();
    bool offTheRecord() const { return offTheRecord_; }
    Clock& clock() const { return clock_; }

    // The cookies of the profile as far as we know them: every cookie set since the record began,
    // including those the engine reloaded from disk without telling. Reading them does not start
    // the browser engine.
    QList<CookieRecord::Entry> cookies() const;

    // Sets `cookie` for `origin` and waits until the engine reports it stored, for at most
    // `deadlineSeconds` (on the clock): the engine's own setter says nothing when it is done.
    // True once reported. A cookie without a domain is host-only, for the origin's host.
    QCoro::Task<bool> setCookie(QNetworkCookie cookie, QUrl origin, double deadlineSeconds);

    // Deletes the cookies whose domain `matches` (starting the engine only when there are any),
    // and waits until the engine has taken them out
    // (or a few seconds have passed).
    QCoro::Task<> removeCookies(std::function<bool(const QString& domain)> matches);

private:
    void makeProfile();

    Clock& clock_;
    bool offTheRecord_;
    QString storageFolder_;
    QString cacheFolder_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<CookieRecord> record_;
    bool saveQueued_ = false;
};
