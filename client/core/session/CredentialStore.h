#pragma once

#include <QFuture>
#include <QString>

namespace corvane {

// The operating system's protected storage for credentials, by entry name.
class CredentialStore
{
public:
    enum class Outcome
    {
        Ok,
        NotFound,   // the store answered: no such entry
        Unavailable // no store reachable, or it refused; nothing was stored
    };
    struct ReadResult
    {
        Outcome outcome = Outcome::Unavailable;
        QString value;
    };

    virtual ~CredentialStore() = default;
    virtual QFuture<ReadResult> read(const QString &entry) = 0;
    virtual QFuture<Outcome> write(const QString &entry, const QString &value) = 0;
    virtual QFuture<Outcome> remove(const QString &entry) = 0;
};

} // namespace corvane
