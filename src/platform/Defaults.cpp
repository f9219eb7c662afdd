/*
 * Keeps settings as one JSON object in memory and mirrors it to a file. The typed getters go
 * through raw and give nothing for a value of another kind. The single-key setters go through
 * store, which marks the object dirty and writes it at once, or after a delay when a timer is set.
 * setMany instead writes the file first and changes memory only once that has succeeded. Bytes and
 * dates, for which JSON has no kind, are stored as objects with a single tag key. With an empty
 * path everything stays in memory.
 */
#include "platform/Defaults.h"

#include "platform/CappedFile.h"
#include "platform/DateCoding.h"
#include "platform/JsonNumbers.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cmath>

namespace {

const QString kDataTag = QStringLiteral("$data");
const QString kDateTag = QStringLiteral("$date");

bool isTagged(const QJsonValue& value, const QString& tag) {
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject object = value.toObject();
    // Exactly one member is required, so an object that holds the tag among other keys is still an
    // ordinary map.
    return object.size() == 1 && object.contains(tag);
}

}  // namespace

Defaults::Defaults(QString filePath) : path_(std::move(filePath)) {
    reload();
}

// Writes out a change that is still waiting for the timer.
Defaults::~Defaults() {
    flush();
}

void Defaults::setWriteDelay(std::chrono::milliseconds delay) {
    writeDelay_ = delay;
    if (delay.count() <= 0) {
        // Having no timer is what makes changed() write at once; the flush then writes what the
        // old timer was still holding back.
        timer_.reset();
        flush();
        return;
    }
    // The timer and its connections are made once; later calls with a positive delay only change
    // the interval.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        timer_->callOnTimeout([this] { flush(); });
        // The timer is the connection's context: it ends with this suite.
        if (QCoreApplication::instance()) {
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             timer_.get(), [this] { flush(); });
        }
    }
    timer_->setInterval(delay);
}

// After a failed write dirty_ stays set but the timer is stopped, so the next try comes with the
// next change or flush.
void Defaults::flush() {
    if (timer_) {
        timer_->stop();
    }
    if (dirty_) {
        write();
    }
}

// Changes not yet written are dropped, not saved: a caller that wants to keep them flushes first.
void Defaults::reload() {
    values_ = {};
    dirty_ = false;
    if (timer_) {
        timer_->stop();
    }
    if (path_.isEmpty()) {
        return;
    }
    // Nothing there (a link to nothing included) is a first start.
    if (!QFileInfo::exists(path_)) {
        return;
    }
    // Anything may stand at the name: a pipe would hang the start, a link to a device would
    // fill the memory, another user's link would have us read as ours, and then overwrite, a
    // file of the user's of their choosing. What is refused counts as damaged.
    const std::optional<QByteArray> bytes =
        CappedFile::read(path_, CappedFile::kRecordLimit, CappedFile::Links::followOwn);
    // A refused read, text that does not parse and a JSON array at the top level all end up as a
    // document that is no object, and so take the damaged path below.
    const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
    // We never write an empty file: one that is empty was cut short, and is kept like any
    // other damaged file rather than silently read as a fresh start.
    if (document.isObject()) {
        values_ = document.object();
    } else {
        keepDamagedFile();
    }
}

// Moves the file out of the way, so that the next write, which goes to path_, does not replace it.
// values_ is already empty by then, which is what starting with defaults means here.
void Defaults::keepDamagedFile() const {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = path_ + QStringLiteral(".corrupt-") + stamp;
    // The stamp counts whole seconds, so a second file set aside within the same second gets "-2",
    // the next "-3". A free name is needed because QFile::rename does not overwrite an existing
    // file.
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path_ + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    if (QFile::rename(path_, aside)) {
        qWarning("Settings file %s could not be read; kept as %s, starting with defaults",
                 qUtf8Printable(path_), qUtf8Printable(aside));
    } else {
        qWarning("Settings file %s could not be read nor kept aside; starting with defaults",
                 qUtf8Printable(path_));
    }
}

// True also for a key stored as JSON null, for which raw and the typed getters give nothing.
bool Defaults::contains(const QString& key) const {
    return values_.contains(key);
}

std::optional<QJsonValue> Defaults::raw(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd() || it->isNull() || it->isUndefined()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<bool> Defaults::boolean(const QString& key) const {
    const auto value = raw(key);
    if (!value || !value->isBool()) {
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<qint64> Defaults::integer(const QString& key) const {
    const auto value = raw(key);
    if (!value) {
        return std::nullopt;
    }
    return JsonNumbers::whole(*value);
}

std::optional<double> Defaults::number(const QString& key) const {
    const auto value = raw(key);
    // QJsonValue counts whole numbers as doubles too, so a value stored by setInteger can be read
    // here as well.
    if (!value || !value->isDouble()) {
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QString> Defaults::string(const QString& key) const {
    const auto value = raw(key);
    if (!value || !value->isString()) {
        return std::nullopt;
    }
    return value->toString();
}

// All or nothing: ["a", 1] gives nothing rather than just "a", while an empty array gives an empty
// list.
std::optional<QStringList> Defaults::stringList(const QString& key) const {
    const auto value = raw(key);
    if (!value || !value->isArray()) {
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue& element : value->toArray()) {
        if (!element.isString()) {
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

std::optional<QByteArray> Defaults::data(const QString& key) const {
    const auto value = raw(key);
    if (!value || !isTagged(*value, kDataTag)) {
        return std::nullopt;
    }
    const QJsonValue encoded = value->toObject().value(kDataTag);
    if (!encoded.isString()) {
        return std::nullopt;
    }
    // Decoding is strict: one invalid character gives nothing instead of the bytes that could
    // still be read.
    auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

std::optional<QDateTime> Defaults::date(const QString& key) const {
    const auto value = raw(key);
    return value ? decodeDate(*value) : std::nullopt;
}

std::optional<QMap<QString, QString>> Defaults::stringMap(const QString& key) const {
    const auto value = raw(key);
    // Stored bytes are an object with one string member and would otherwise pass for a map with
    // the single key "$data".
    if (!value || !value->isObject() || isTagged(*value, kDataTag) || isTagged(*value, kDateTag)) {
        return std::nullopt;
    }
    QMap<QString, QString> map;
    const QJsonObject object = value->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isString()) {
            return std::nullopt;
        }
        map.insert(it.key(), it->toString());
    }
    return map;
}

// Each entry carries its own date tag: {"a": {"$date": 0}} gives "a" at the start of 2001 in UTC.
// One entry that is no date voids the whole map.
std::optional<QMap<QString, QDateTime>> Defaults::dateMap(const QString& key) const {
    const auto value = raw(key);
    if (!value || !value->isObject() || isTagged(*value, kDataTag) || isTagged(*value, kDateTag)) {
        return std::nullopt;
    }
    QMap<QString, QDateTime> map;
    const QJsonObject object = value->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto date = decodeDate(*it);
        if (!date) {
            return std::nullopt;
        }
        map.insert(it.key(), *date);
    }
    return map;
}

// One minute after the start of 2001 in UTC is stored as {"$date": 60}; milliseconds are kept as a
// fraction.
QJsonValue Defaults::encodeDate(const QDateTime& date) {
    return QJsonObject{{kDateTag, DateCoding::toReferenceSeconds(date)}};
}

std::optional<QDateTime> Defaults::decodeDate(const QJsonValue& value) {
    if (!isTagged(value, kDateTag)) {
        return std::nullopt;
    }
    const QJsonValue seconds = value.toObject().value(kDateTag);
    if (!seconds.isDouble()) {
        return std::nullopt;
    }
    // A number too large for a date comes back as an invalid QDateTime inside a filled optional,
    // not as nothing.
    return DateCoding::fromReferenceSeconds(seconds.toDouble());
}

void Defaults::setBoolean(const QString& key, bool value) {
    store(key, value);
}
void Defaults::setInteger(const QString& key, qint64 value) {
    // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
    store(key, static_cast<double>(value));
}
void Defaults::setNumber(const QString& key, double value) {
    store(key, value);
}
void Defaults::setString(const QString& key, const QString& value) {
    store(key, value);
}
void Defaults::setStringList(const QString& key, const QStringList& value) {
    store(key, QJsonArray::fromStringList(value));
}
void Defaults::setData(const QString& key, const QByteArray& value) {
    store(key, QJsonObject{{kDataTag, QString::fromLatin1(value.toBase64())}});
}
void Defaults::setDate(const QString& key, const QDateTime& value) {
    store(key, encodeDate(value));
}
// Replaces the stored map as a whole: keys missing from `value` are gone afterwards.
void Defaults::setStringMap(const QString& key, const QMap<QString, QString>& value) {
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    store(key, object);
}
void Defaults::setDateMap(const QString& key, const QMap<QString, QDateTime>& value) {
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it) {
        object.insert(it.key(), encodeDate(it.value()));
    }
    store(key, object);
}
void Defaults::setRaw(const QString& key, const QJsonValue& value) {
    store(key, value);
}

void Defaults::remove(const QString& key) {
    // Removing an absent key causes no write.
    if (!values_.contains(key)) {
        return;
    }
    values_.remove(key);
    changed();
}

// Applies all changes in one write; an entry without a value removes its key. On an error the text
// is returned, and both memory and any waiting write stay as they were.
std::optional<QString> Defaults::setMany(const QMap<QString, std::optional<QJsonValue>>& changes) {
    // The copy starts from memory, so it also holds earlier changes that still wait for the timer.
    QJsonObject next = values_;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value()) {
            next.insert(it.key(), *it.value());
        } else {
            next.remove(it.key());
        }
    }
    if (!path_.isEmpty()) {
        if (auto error = writeFile(next)) {
            return error;
        }
    }
    values_ = std::move(next);
    // Those earlier changes went out with this write, so nothing is left for the timer to do.
    dirty_ = false;
    if (timer_) {
        timer_->stop();
    }
    return std::nullopt;
}

void Defaults::store(const QString& key, const QJsonValue& value) {
    values_.insert(key, value);
    changed();
}

void Defaults::changed() {
    dirty_ = true;
    if (!timer_) {
        write();
    } else if (!timer_->isActive()) {
        // A running timer is not restarted, so a steady stream of changes cannot put the write
        // off: with a delay of 500 ms, changes at 0, 200 and 400 ms share one write at about 500.
        timer_->start();
    }
}

void Defaults::write() {
    if (path_.isEmpty()) {
        // With no file there is nothing to catch up on later.
        dirty_ = false;
        return;
    }
    // A write that cannot finish keeps the previous file and leaves the change unwritten for
    // the next try.
    dirty_ = writeFile(values_).has_value();
}

// Gives nothing on success and the error text otherwise. It takes the values as an argument so
// that setMany can write a set that memory does not hold yet, and it leaves dirty_ to its callers.
std::optional<QString> Defaults::writeFile(const QJsonObject& values) const {
    // Settings may hold addresses and choices the user keeps to themselves.
    const QString folder = QFileInfo(path_).absolutePath();
    if (!SafeFile::makeFolder(folder, SafeFile::Access::owner)) {
        return QStringLiteral("The folder %1 could not be made.").arg(folder);
    }
    // A settings file the user linked to a file of their own (a dotfiles manager) stays linked.
    return SafeFile::replace(path_, QJsonDocument(values).toJson(QJsonDocument::Indented),
                             SafeFile::Access::owner, SafeFile::Links::writeOwnTarget);
}
