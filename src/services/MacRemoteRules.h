#pragma once

#include "services/RemoteRules.h"

#include <QDateTime>
#include <QMap>

#include <optional>

class CloudDatabase;
class Clock;
class Defaults;
struct CloudError;
struct CloudRecord;
struct RemoteReader;

// The application's remote rules: the record "current" in the public cloud database, written by
// the maker. Its fields, per tool id: <id>Reader (text: a downloaded reader), <id>Off (the
// number 1 switches the tool off), <id>Message (text); and "notice" (text for the panel). A
// field of another kind counts as absent. The last good rules are kept in the standard suite
// ("remoteRulesMac.notice", ".off", ".messages", ".readers"), so they apply from launch and
// offline. Main thread only; the reader table is replaced whole, decoded before the swap.
class MacRemoteRules final : public RemoteRules {
    Q_OBJECT
public:
    // `cloud` absent or not configured: nothing is fetched and the cached rules stay.
    MacRemoteRules(Defaults& defaults, Clock& clock, CloudDatabase* cloud = nullptr);

    QSet<QString> off() const override { return off_; }
    QCoro::Task<> check(bool force) override;
    QString message(const QString& toolId) const override;
    QString notice() const override { return notice_.value_or(QString()); }

    QMap<QString, QString> messages() const { return messages_; }
    // When the last check went ahead; absent before the first.
    std::optional<QDateTime> lastFetch() const { return lastFetch_; }

    // The readers among `texts` that decode; the others are left out.
    static QMap<QString, RemoteReader> decodeReaders(const QMap<QString, QString>& texts);

signals:
    // Notice, off set or messages changed.
    void changed();

private:
    void applyRecord(const CloudRecord& record);
    void apply(std::optional<QString> notice, QSet<QString> off, QMap<QString, QString> messages);
    void clearOnMissingRecord(const CloudError& error);
    void replaceReaders(const QMap<QString, QString>& texts);

    Defaults& defaults_;
    Clock& clock_;
    CloudDatabase* cloud_;
    std::optional<QString> notice_;
    QSet<QString> off_;
    QMap<QString, QString> messages_;
    QMap<QString, QString> readerJSON_;
    std::optional<QDateTime> lastFetch_;
};
