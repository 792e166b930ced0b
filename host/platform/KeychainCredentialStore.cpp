/*
 * Turns credential reads, writes and removals into QtKeychain jobs whose results arrive through
 * futures. The three public calls run the same way: build a job, capture a promise in a completion
 * callback, and pass both to enqueue. startNext moves the front of m_queue into m_running, and the
 * job's finished signal runs the callback and then starts the next one. m_running is therefore
 * both the busy flag and the job the destructor has to let go of.
 */
#include "host/platform/KeychainCredentialStore.h"

#include "session/SessionLog.h"

#include <QPromise>
#include <qt6keychain/keychain.h>

#include <memory>

namespace corvane::host {

namespace {
// A missing entry is an ordinary answer and is not logged; other backend errors are logged and
// collapse into Unavailable.
CredentialStore::Outcome outcomeOf(const QKeychain::Job *job, const char *operation)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return CredentialStore::Outcome::Ok;
    case QKeychain::EntryNotFound:
        return CredentialStore::Outcome::NotFound;
    default:
        // The error text names the backend's failure, never the secret.
        qCWarning(lcSession).noquote() << "credential store" << operation << "failed for"
                                       << job->key() << "-" << job->errorString();
        return CredentialStore::Outcome::Unavailable;
    }
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString serviceName, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
{}

KeychainCredentialStore::~KeychainCredentialStore()
{
    // Queued jobs have no parent and were never started, so they are deleted by hand. Their
    // promises go with the queue, which leaves the callers' futures cancelled instead of pending
    // forever.
    for (auto &pending : m_queue)
        delete pending.job;
    // The backend still calls back into a running job once it answers, so deleting it now would
    // leave the backend a dangling job: it goes once it has finished, with nobody told.
    if (m_running) {
        m_running->disconnect(this);
        // startNext made this store the job's parent; without clearing that, QObject's destructor
        // would delete the running job after all.
        m_running->setParent(nullptr);
        connect(m_running, &QKeychain::Job::finished, m_running, &QObject::deleteLater);
    }
}

QFuture<CredentialStore::ReadResult> KeychainCredentialStore::read(const QString &entry)
{
    auto promise = std::make_shared<QPromise<ReadResult>>();
    promise->start();
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName);
    job->setKey(entry);
    enqueue(job, [promise](QKeychain::Job *done) {
        ReadResult result{outcomeOf(done, "read"), {}};
        // The value stays empty unless the read succeeded, so callers must look at the outcome to
        // tell an empty secret from a missing one.
        if (result.outcome == Outcome::Ok)
            result.value = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        promise->addResult(result);
        promise->finish();
    });
    return promise->future();
}

QFuture<CredentialStore::Outcome> KeychainCredentialStore::write(const QString &entry,
                                                                 const QString &value)
{
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    auto *job = new QKeychain::WritePasswordJob(m_serviceName);
    job->setKey(entry);
    job->setTextData(value);
    enqueue(job, [promise](QKeychain::Job *done) {
        promise->addResult(outcomeOf(done, "write"));
        promise->finish();
    });
    return promise->future();
}

QFuture<CredentialStore::Outcome> KeychainCredentialStore::remove(const QString &entry)
{
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    auto *job = new QKeychain::DeletePasswordJob(m_serviceName);
    job->setKey(entry);
    enqueue(job, [promise](QKeychain::Job *done) {
        const Outcome outcome = outcomeOf(done, "remove");
        // An entry that is already gone counts as removed, so removing the same entry twice
        // reports Ok both times.
        promise->addResult(outcome == Outcome::NotFound ? Outcome::Ok : outcome);
        promise->finish();
    });
    return promise->future();
}

void KeychainCredentialStore::enqueue(QKeychain::Job *job,
                                      std::function<void(QKeychain::Job *)> onFinished)
{
    // Never let QtKeychain write a secret into a settings file when the store is unreachable.
    job->setInsecureFallback(false);
    // The store decides when a job dies: after its callback in startNext, or in the destructor.
    job->setAutoDelete(false);
    m_queue.push_back({job, std::move(onFinished)});
    startNext();
}

void KeychainCredentialStore::startNext()
{
    // Called after every enqueue and every finish; it does nothing while a job runs, which keeps
    // the jobs strictly one after another.
    if (m_running || m_queue.empty())
        return;
    Pending next = std::move(m_queue.front());
    m_queue.pop_front();
    m_running = next.job;
    next.job->setParent(this);
    connect(next.job, &QKeychain::Job::finished, this,
            [this, onFinished = std::move(next.onFinished)](QKeychain::Job *done) {
                onFinished(done);
                // The job is still emitting its signal here, so it can only be deleted later.
                done->deleteLater();
                // Must be cleared before startNext, which would otherwise return at once and leave
                // the queue stuck.
                m_running = nullptr;
                startNext();
            });
    next.job->start();
}

} // namespace corvane::host
