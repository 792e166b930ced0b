#pragma once

#include "session/CredentialStore.h"

#include <QObject>

#include <deque>
#include <functional>

namespace QKeychain {
class Job;
}

namespace corvane::host {

// Credential storage through QtKeychain (the Secret Service on Linux, the keychain on macOS).
// There is deliberately no plaintext fallback: when no store answers, the caller is told so.
// Jobs run one at a time in the order asked, so a write followed by a removal of the same
// entry can never land the other way round.
class KeychainCredentialStore final : public QObject, public CredentialStore
{
    Q_OBJECT
public:
    explicit KeychainCredentialStore(QString serviceName, QObject *parent = nullptr);
    ~KeychainCredentialStore() override;

    QFuture<ReadResult> read(const QString &entry) override;
    QFuture<Outcome> write(const QString &entry, const QString &value) override;
    QFuture<Outcome> remove(const QString &entry) override;

private:
    void enqueue(QKeychain::Job *job, std::function<void(QKeychain::Job *)> onFinished);
    void startNext();

    struct Pending
    {
        QKeychain::Job *job;
        std::function<void(QKeychain::Job *)> onFinished;
    };
    QString m_serviceName;
    std::deque<Pending> m_queue;
    QKeychain::Job *m_running = nullptr;
};

} // namespace corvane::host
