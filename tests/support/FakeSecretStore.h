#pragma once

#include "platform/SecretStore.h"

#include <QList>
#include <QMap>
#include <QPair>

#include <coroutine>
#include <vector>

// An in-memory secret store. Items found by name (other programs' items) are kept apart from our
// own service/account items, and each can be marked locked: a locked item reads as missing unless
// the call may ask to unlock, as on a real keyring. Every call is recorded.
class FakeSecretStore final : public SecretStore {
public:
    struct Item {
        QByteArray data;
        bool locked = false;
    };

    QMap<QPair<QString, QString>, QByteArray> items;  // (service, account)
    QMap<QString, Item> named;                        // by label / service attribute

    // The keyring as a whole: `locked` reads as unavailable unless the call may ask to unlock,
    // `absent` (no Secret Service running) always.
    enum class Keyring { open, locked, absent };
    Keyring keyring = Keyring::open;

    int readCount = 0;
    QList<Unlock> reads;  // the unlock mode of every read, in order
    int writeCount = 0;
    int removeCount = 0;
    QList<Unlock> finds;  // the unlock mode of every find, in order
    bool failWrites = false;
    // While set, a find waits after it has looked, until releaseHeld(), as a keyring waiting on
    // an unlock prompt does. Nothing of the store is touched once it waits.
    bool holdFinds = false;
    // While set, read, write and remove wait before they answer, until releaseHeld(): a keyring
    // busy with another client. What they answer is decided on release.
    bool holdCalls = false;
    int heldCalls() const { return static_cast<int>(held_.size()); }
    void releaseHeld();

    QCoro::Task<ReadOutcome> read(QString service, QString account, Unlock unlock) override;
    QCoro::Task<bool> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<bool> remove(QString service, QString account) override;
    QCoro::Task<std::optional<QByteArray>> find(QString name, Unlock unlock) override;

private:
    QCoro::Task<> waitWhileHeld();

    std::vector<std::coroutine_handle<>> held_;
};
