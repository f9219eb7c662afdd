#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

// What tells two logged model calls apart when the same call is logged more than once: a
// 128-bit keyed hash of the key text, held in the entry itself. A text would cost every entry
// a heap block of its own; with 128 bits two different texts meet the same value with a chance
// of about n²/2¹²⁹, nothing a lifetime of logs comes near, and the hash is keyed so crafted ids
// cannot aim at a clash either.
class UsageKey {
public:
    // No key: the entry counts on its own and is never merged with another.
    UsageKey() = default;

    // The key of a text given as UTF-8; the empty text gives no key.
    static UsageKey of(QByteArrayView utf8);
    // The same for a text in UTF-16: equal to the UTF-8 form for every valid text, and a lone
    // surrogate still gives a key of its own.
    static UsageKey of(QStringView text);

    bool isEmpty() const { return low_ == 0 && high_ == 0; }
    // Bits spread evenly, for a hash table.
    quint64 low() const { return low_; }

    friend bool operator==(const UsageKey&, const UsageKey&) = default;
    friend size_t qHash(const UsageKey& key, size_t seed = 0) noexcept {
        return size_t(key.low_) ^ seed;
    }

private:
    quint64 low_ = 0;
    quint64 high_ = 0;
};
