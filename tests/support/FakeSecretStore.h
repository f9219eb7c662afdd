#pragma once

#include "platform/SecretStore.h"

#include <QList>
#include <QMap>
#include <QPair>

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

    int readCount = 0;
    int writeCount = 0;
    int removeCount = 0;
    QList<Unlock> finds;  // the unlock mode of every find, in order
    bool failWrites = false;
    // A find answers only after this many real milliseconds, as a keyring waiting on an unlock
    // prompt does. Nothing of the store is touched once it waits, so a test may end meanwhile as
    // long as the store outlives the wait.
    int findStallMs = 0;

    QCoro::Task<std::optional<QByteArray>> read(QString service, QString account) override;
    QCoro::Task<bool> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<bool> remove(QString service, QString account) override;
    QCoro::Task<std::optional<QByteArray>> find(QString name, Unlock unlock) override;
};
