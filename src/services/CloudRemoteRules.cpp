#include "services/CloudRemoteRules.h"

#include "model/ToolInfo.h"
#include "platform/Clock.h"
#include "platform/CloudDatabase.h"
#include "platform/Defaults.h"

#include <QPointer>

namespace {

constexpr qint64 kCheckGapMs = 600 * 1000;

const QString kRecordName = QStringLiteral("current");
const QString kNoticeKey = QStringLiteral("remoteRulesMac.notice");
const QString kOffKey = QStringLiteral("remoteRulesMac.off");
const QString kMessagesKey = QStringLiteral("remoteRulesMac.messages");
const QString kReadersKey = QStringLiteral("remoteRulesMac.readers");

// A text field trimmed; empty after trimming, or not text, counts as absent.
std::optional<QString> trimmedText(const std::optional<QString>& value) {
    if (!value || value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value->trimmed();
}

}  // namespace

CloudRemoteRules::CloudRemoteRules(Defaults& defaults, Clock& clock, CloudDatabase* cloud,
                                   InstallReaders installReaders)
    : defaults_(defaults),
      clock_(clock),
      cloud_(cloud),
      installReaders_(installReaders ? std::move(installReaders)
                                     : [](const QMap<QString, QString>&) {}) {
    notice_ = trimmedText(defaults_.string(kNoticeKey));
    const QStringList off = defaults_.stringList(kOffKey).value_or(QStringList());
    off_ = QSet<QString>(off.begin(), off.end());
    messages_ = defaults_.stringMap(kMessagesKey).value_or(QMap<QString, QString>());
    readerJSON_ = defaults_.stringMap(kReadersKey).value_or(QMap<QString, QString>());
    installReaders_(readerJSON_);
}

QCoro::Task<> CloudRemoteRules::check(bool force) {
    // Without a usable database (none set up, or the welcome not yet through) nothing is
    // attempted, so the first check once it can be used fetches at once.
    if (!cloud_ || !cloud_->configured()) {
        co_return;
    }
    const QDateTime now = clock_.now();
    if (!force && lastFetch_ && lastFetch_->msecsTo(now) <= kCheckGapMs) {
        co_return;
    }
    // Recorded before fetching: the gap counts from the last attempt, whatever its outcome, and
    // a second check started meanwhile does not fetch again.
    lastFetch_ = now;
    QPointer<CloudRemoteRules> self(this);
    const CloudLookup lookup =
        co_await cloud_->lookup(CloudDatabase::Scope::publicData, kRecordName);
    if (!self) {
        co_return;
    }
    if (lookup.record) {
        applyRecord(*lookup.record);
    } else if (lookup.error) {
        clearOnMissingRecord(*lookup.error);
    }
}

QString CloudRemoteRules::message(const QString& toolId) const {
    const auto it = messages_.constFind(toolId);
    if (it != messages_.constEnd()) {
        return *it;
    }
    const std::optional<ToolInfo> tool = ToolInfo::find(toolId);
    return (tool ? tool->name : toolId) + QStringLiteral(" is being fixed — numbers paused");
}

void CloudRemoteRules::applyRecord(const CloudRecord& record) {
    QMap<QString, QString> readers;
    QSet<QString> off;
    QMap<QString, QString> messages;
    for (const QString& id : ToolIds::all()) {
        if (const auto reader = trimmedText(record.text(id + QStringLiteral("Reader")))) {
            readers.insert(id, *reader);
        }
        if (record.number(id + QStringLiteral("Off")) == 1.0) {
            off.insert(id);
        }
        if (const auto message = trimmedText(record.text(id + QStringLiteral("Message")))) {
            messages.insert(id, *message);
        }
    }
    if (readers != readerJSON_) {
        readerJSON_ = readers;
        defaults_.setStringMap(kReadersKey, readerJSON_);
        installReaders_(readerJSON_);
    }
    apply(trimmedText(record.text(QStringLiteral("notice"))), off, messages);
}

void CloudRemoteRules::apply(std::optional<QString> notice, QSet<QString> off,
                             QMap<QString, QString> messages) {
    if (notice == notice_ && off == off_ && messages == messages_) {
        return;
    }
    const bool noticeChanges = notice != notice_;
    notice_ = std::move(notice);
    off_ = std::move(off);
    messages_ = std::move(messages);
    if (notice_) {
        defaults_.setString(kNoticeKey, *notice_);
    } else {
        defaults_.remove(kNoticeKey);
    }
    defaults_.setStringList(kOffKey, QStringList(off_.begin(), off_.end()));
    defaults_.setStringMap(kMessagesKey, messages_);
    emit changed();
    if (noticeChanges) {
        emit noticeChanged();
    }
}

void CloudRemoteRules::clearOnMissingRecord(const CloudError& error) {
    // Only the service's own answer that the record does not exist clears the rules; a failed
    // fetch of any other kind keeps the last good ones in force.
    if (error.kind != CloudError::Kind::notFound) {
        return;
    }
    readerJSON_.clear();
    defaults_.remove(kReadersKey);
    installReaders_({});
    apply(std::nullopt, {}, {});
}
