/*
 * Reads, writes and removes secrets through QtKeychain jobs, and offers a separate search by name.
 * The first three build a job for the service, set the account as its key, hand it to run, and
 * take it back finished to look at its error. The job's ownership moves into run and back, so it
 * must not be touched in between.
 */
#include "platform/linux/LinuxSecretStore.h"

#include "platform/linux/SecretServiceSearch.h"

#include <qt6keychain/keychain.h>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace {

// Leaves deletion to the event loop, since a job may still be inside its own signal when its owner
// lets go of it.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Runs a job to its end. The job is ours to delete, so it stays alive until the queued
// "finished" reaches us.
template <typename JobType>
QCoro::Task<std::unique_ptr<JobType, DeleteLater>> run(std::unique_ptr<JobType, DeleteLater> job) {
    job->setAutoDelete(false);
    // Without a secure backend the job then fails instead of storing the secret as plain text.
    job->setInsecureFallback(false);
    // Set up before start, so that the end of the job can't be missed.
    auto finished = qCoro(static_cast<QKeychain::Job*>(job.get()), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    co_return job;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> LinuxSecretStore::read(QString service, QString account) {
    std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(
        new QKeychain::ReadPasswordJob(service));
    job->setKey(account);
    auto running = run(std::move(job));
    job = co_await std::move(running);
    // Every error gives the same empty result, a missing entry included.
    if (job->error() != QKeychain::NoError) {
        co_return std::nullopt;
    }
    co_return job->binaryData();
}

QCoro::Task<bool> LinuxSecretStore::write(QString service, QString account, QByteArray data) {
    std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater> job(
        new QKeychain::WritePasswordJob(service));
    job->setKey(account);
    job->setBinaryData(data);
    auto running = run(std::move(job));
    job = co_await std::move(running);
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<bool> LinuxSecretStore::remove(QString service, QString account) {
    std::unique_ptr<QKeychain::DeletePasswordJob, DeleteLater> job(
        new QKeychain::DeletePasswordJob(service));
    job->setKey(account);
    auto running = run(std::move(job));
    job = co_await std::move(running);
    // Removing what isn't there leaves the store as asked.
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}

QCoro::Task<std::optional<QByteArray>> LinuxSecretStore::find(QString name, Unlock unlock) {
    // Named before awaiting: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<std::optional<QByteArray>> search =
        QtConcurrent::run(SecretServiceSearch::find, name, unlock == Unlock::mayAsk);
    std::optional<QByteArray> found = co_await search;
    co_return found;
}
