#include "FakeSecretStore.h"

#include <qcoro/qcorotimer.h>

QCoro::Task<std::optional<QByteArray>> FakeSecretStore::read(QString service, QString account) {
    ++readCount;
    const auto it = items.constFind({service, account});
    if (it == items.constEnd()) {
        co_return std::nullopt;
    }
    co_return *it;
}

QCoro::Task<bool> FakeSecretStore::write(QString service, QString account, QByteArray data) {
    ++writeCount;
    if (failWrites) {
        co_return false;
    }
    items.insert({service, account}, data);
    co_return true;
}

QCoro::Task<bool> FakeSecretStore::remove(QString service, QString account) {
    ++removeCount;
    items.remove({service, account});
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> FakeSecretStore::find(QString name, Unlock unlock) {
    finds.append(unlock);
    const auto it = named.constFind(name);
    std::optional<QByteArray> found;
    if (it != named.constEnd() && !(it->locked && unlock == Unlock::never)) {
        found = it->data;
    }
    if (findStallMs > 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(findStallMs));
    }
    co_return found;
}
