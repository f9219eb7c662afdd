#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;

// A typed key-value suite of settings, kept as one JSON object in one file.
//
// Every value keeps its JSON kind (boolean, number, text, array, object). Two kinds that JSON
// lacks are written as tagged objects: bytes as {"$data": base64} and dates as
// {"$date": seconds since 2001-01-01 UTC}. A read asks for one kind; a stored value of any
// other kind reads as absent, exactly like a missing key.
//
// Every write replaces the file atomically (write a temporary file, sync, rename), so a crash
// or a full disk mid-write leaves the previous complete file; a change that could not be
// written is tried again with the next write or flush. The file is the user's alone (0600, in a
// folder of 0700). A file that is a link of the user's own to a regular file of the user's own
// (dotfiles kept elsewhere) stays a link: the file it leads to is replaced. A file that cannot
// be parsed (an empty one included), and one that is not read at all (no regular file, larger
// than CappedFile::kRecordLimit, or behind a link of another user's) reads as empty and is
// renamed aside to "<name>.corrupt-<UTC date>" first, so no later write destroys what it held.
// An empty path gives a suite that lives in memory only.
//
// Reads always see the latest change at once. With a write delay, changes are written together
// once the delay has passed since the first unwritten one (a refresh changes several keys), at
// `flush()`, when the application is about to quit and when the suite is destroyed; a delay
// needs the thread's event loop.
class Defaults {
public:
    explicit Defaults(QString filePath = {});
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    // 0 (the default): every change is written before the setter returns.
    void setWriteDelay(std::chrono::milliseconds delay);
    // Writes unwritten changes now.
    void flush();

    const QString& filePath() const { return path_; }

    bool contains(const QString& key) const;

    std::optional<bool> boolean(const QString& key) const;
    // An integer reads only from a whole number that fits 64 bits.
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    // An array whose every element is text.
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    // An object whose every value is text / a date; any other member makes the whole value absent.
    std::optional<QMap<QString, QString>> stringMap(const QString& key) const;
    std::optional<QMap<QString, QDateTime>> dateMap(const QString& key) const;
    // The raw JSON value, for callers that decode structured values themselves.
    std::optional<QJsonValue> raw(const QString& key) const;

    void setBoolean(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setNumber(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void setDate(const QString& key, const QDateTime& value);
    void setStringMap(const QString& key, const QMap<QString, QString>& value);
    void setDateMap(const QString& key, const QMap<QString, QDateTime>& value);
    void setRaw(const QString& key, const QJsonValue& value);
    void remove(const QString& key);
    // Stores each present value and removes each key whose value is absent, as one change
    // written at once, with any change still waiting: the file gets all of them in one write,
    // so a crash leaves either all of them or none. When that write fails nothing changes,
    // here or in the file (a change that was waiting still waits), and the reason is returned.
    [[nodiscard]] std::optional<QString> setMany(
        const QMap<QString, std::optional<QJsonValue>>& changes);

    // Reads the file again (another process may have written it); unwritten changes are lost.
    void reload();

    // The tagged forms, shared with code that writes the same encoding into other JSON.
    static QJsonValue encodeDate(const QDateTime& date);
    static std::optional<QDateTime> decodeDate(const QJsonValue& value);

private:
    void store(const QString& key, const QJsonValue& value);
    void changed();
    void write();
    std::optional<QString> writeFile(const QJsonObject& values) const;
    void keepDamagedFile() const;

    QString path_;
    QJsonObject values_;
    std::chrono::milliseconds writeDelay_{0};
    std::unique_ptr<QTimer> timer_;
    bool dirty_ = false;
};
