#pragma once

#include "services/RemoteRules.h"

#include <QDateTime>
#include <QMap>

#include <functional>
#include <optional>

class CloudDatabase;
class Clock;
class Defaults;
struct CloudError;
struct CloudRecord;

// The application's remote rules: the record "current" in the public cloud database, written by
// the maker. Its fields, per tool id: <id>Reader (text: a downloaded reader), <id>Off (the
// number 1 switches the tool off), <id>Message (text); and "notice" (text for the panel). A
// field of another kind counts as absent. The last good rules are kept in the standard suite
// ("remoteRulesMac.notice", ".off", ".messages", ".readers"), so they apply from launch and
// offline. Main thread only.
class CloudRemoteRules final : public RemoteRules {
    Q_OBJECT
public:
    // Replaces the whole downloaded-reader table with the readers among these texts (tool id
    // to JSON text) that decode.
    using InstallReaders = std::function<void(const QMap<QString, QString>& texts)>;

    // `cloud` absent or not configured: nothing is fetched and the cached rules stay.
    // `installReaders` is called at start-up and whenever the readers' texts change.
    CloudRemoteRules(Defaults& defaults, Clock& clock, CloudDatabase* cloud,
                     InstallReaders installReaders);

    QSet<QString> off() const override { return off_; }
    QCoro::Task<> check(bool force) override;
    QString message(const QString& toolId) const override;
    QString notice() const override { return notice_.value_or(QString()); }

    QMap<QString, QString> messages() const { return messages_; }
    // When the last check went ahead; absent before the first.
    std::optional<QDateTime> lastFetch() const { return lastFetch_; }

signals:
    // Notice, off set or messages changed.
    void changed();

private:
    void applyRecord(const CloudRecord& record);
    void apply(std::optional<QString> notice, QSet<QString> off, QMap<QString, QString> messages);
    void clearOnMissingRecord(const CloudError& error);

    Defaults& defaults_;
    Clock& clock_;
    CloudDatabase* cloud_;
    InstallReaders installReaders_;
    std::optional<QString> notice_;
    QSet<QString> off_;
    QMap<QString, QString> messages_;
    QMap<QString, QString> readerJSON_;
    std::optional<QDateTime> lastFetch_;
};
