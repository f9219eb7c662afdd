/*
 * Answers keyring calls from maps and can park them halfway, so that a test decides when they go
 * on. Parked coroutines of all four operations share held_, and releaseHeld resumes them in the
 * order they arrived.
 */
#include "FakeSecretStore.h"

void FakeSecretStore::releaseHeld() {
    // Both flags are cleared and the list is emptied before anything resumes. A resumed call may
    // make further store calls, which then pass straight through and can't alter the list being
    // walked.
    holdCalls = false;
    holdFinds = false;
    for (const std::coroutine_handle<> call : std::exchange(held_, {})) {
        call.resume();
    }
}

QCoro::Task<> FakeSecretStore::waitWhileHeld() {
    struct Hold {
        FakeSecretStore& store;
        // With holdCalls off the coroutine goes on without suspending.
        bool await_ready() const noexcept { return !store.holdCalls; }
        void await_suspend(std::coroutine_handle<> call) { store.held_.push_back(call); }
        void await_resume() const noexcept {}
    };
    co_await Hold{*this};
}

QCoro::Task<SecretStore::ReadOutcome> FakeSecretStore::read(QString service, QString account,
                                                            Unlock unlock) {
    using Status = ReadOutcome::Status;
    co_await waitWhileHeld();
    // Counted after the wait, so a held read isn't in readCount until it is released.
    ++readCount;
    reads.append(unlock);
    if (keyring == Keyring::absent || (keyring == Keyring::locked && unlock == Unlock::never)) {
        co_return ReadOutcome{Status::unavailable, {}};
    }
    const auto it = items.constFind({service, account});
    if (it == items.constEnd()) {
        co_return ReadOutcome{Status::missing, {}};
    }
    co_return ReadOutcome{Status::found, *it};
}

QCoro::Task<bool> FakeSecretStore::write(QString service, QString account, QByteArray data) {
    co_await waitWhileHeld();
    ++writeCount;
    if (failWrites) {
        co_return false;
    }
    items.insert({service, account}, data);
    co_return true;
}

QCoro::Task<bool> FakeSecretStore::remove(QString service, QString account) {
    co_await waitWhileHeld();
    ++removeCount;
    items.remove({service, account});
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> FakeSecretStore::find(QString name, Unlock unlock) {
    // Recorded before any wait, unlike a read, so a test can see a held find.
    finds.append(unlock);
    const auto it = named.constFind(name);
    std::optional<QByteArray> found;
    // The answer is fixed here, before the hold; changes to named while it waits don't reach it.
    if (it != named.constEnd() && !(it->locked && unlock == Unlock::never)) {
        found = it->data;
    }
    if (holdFinds) {
        struct Hold {
            FakeSecretStore& store;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> call) { store.held_.push_back(call); }
            void await_resume() const noexcept {}
        };
        co_await Hold{*this};
    }
    co_return found;
}
