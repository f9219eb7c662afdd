#include "platform/Defaults.h"

#include "platform/DateCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>

namespace {

const QString kDataTag = QStringLiteral("$data");
const QString kDateTag = QStringLiteral("$date");

bool isTagged(const QJsonValue& value, const QString& tag) {
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject object = value.toObject();
    return object.size() == 1 && object.contains(tag);
}

}  // namespace

Defaults::Defaults(QString filePath) : path_(std::move(filePath)) {
    reload();
}

void Defaults::reload() {
    values_ = {};
    if (path_.isEmpty()) {
        return;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject()) {
        values_ = document.object();
    }
}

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
    if (!value || !value->isDouble()) {
        return std::nullopt;
    }
    const double number = value->toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

std::optional<double> Defaults::number(const QString& key) const {
    const auto value = raw(key);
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
    return DateCoding::fromReferenceSeconds(seconds.toDouble());
}

void Defaults::setBoolean(const QString& key, bool value) {
    store(key, value);
}
void Defaults::setInteger(const QString& key, qint64 value) {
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
    if (!values_.contains(key)) {
        return;
    }
    values_.remove(key);
    write();
}

void Defaults::store(const QString& key, const QJsonValue& value) {
    values_.insert(key, value);
    write();
}

void Defaults::write() const {
    if (path_.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile writes beside the target, syncs and renames: readers and a crash see either
    // the old file or the new one, never a torn one.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
    file.commit();
}
