#include "platform/linux/SecretServiceStore.h"

#include "platform/linux/SecretServiceSearch.h"

#include <qt6keychain/keychain.h>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <coroutine>
#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Starts a job and resumes the awaiting coroutine from the event loop once it has finished.
// The caller owns the job, so it is still alive then. (A hand-made awaiter: QCoro's signal
// awaiter doesn't build with clang 14's sanitizers.)
struct JobRun {
    QKeychain::Job* job;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        QObject::connect(
            job, &QKeychain::Job::finished, job, [waiter] { waiter.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        job->start();
    }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<SecretStore::ReadOutcome> SecretServiceStore::read(QString service, QString account,
                                                               Unlock unlock) {
    using Status = ReadOutcome::Status;
    if (unlock == Unlock::never) {
        // QtKeychain would ask to unlock a locked keyring: look first, without asking.
        QFuture<SecretServiceSearch::ItemState> probe =
            QtConcurrent::run(SecretServiceSearch::probe, service, account);
        const SecretServiceSearch::ItemState state = co_await probe;
        if (state == SecretServiceSearch::ItemState::missing) {
            co_return ReadOutcome{Status::missing, {}};
        }
        if (state != SecretServiceSearch::ItemState::readable) {
            co_return ReadOutcome{Status::unavailable, {}};
        }
    }
    std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(
        new QKeychain::ReadPasswordJob(service));
    job->setKey(account);
    co_await JobRun{job.get()};
    switch (job->error()) {
        case QKeychain::NoError:
            co_return ReadOutcome{Status::found, job->binaryData()};
        case QKeychain::EntryNotFound:
            co_return ReadOutcome{Status::missing, {}};
        default:
            co_return ReadOutcome{Status::unavailable, {}};
    }
}

QCoro::Task<bool> SecretServiceStore::write(QString service, QString account, QByteArray data) {
    std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater> job(
        new QKeychain::WritePasswordJob(service));
    job->setKey(account);
    job->setBinaryData(data);
    co_await JobRun{job.get()};
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<bool> SecretServiceStore::remove(QString service, QString account) {
    std::unique_ptr<QKeychain::DeletePasswordJob, DeleteLater> job(
        new QKeychain::DeletePasswordJob(service));
    job->setKey(account);
    co_await JobRun{job.get()};
    // Removing what isn't there leaves the store as asked.
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}

QCoro::Task<std::optional<QByteArray>> SecretServiceStore::find(QString name, Unlock unlock) {
    // Named before awaiting: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<std::optional<QByteArray>> search =
        QtConcurrent::run(SecretServiceSearch::find, name, unlock == Unlock::mayAsk);
    std::optional<QByteArray> found = co_await search;
    co_return found;
}
