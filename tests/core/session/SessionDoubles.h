#pragma once

// Stand-ins for the session's collaborators that belong to other parts of the program (the
// hub client, the shell's reload, the operating system's credential store), recording what
// the session asked of them.

#include "session/Clock.h"
#include "session/CredentialStore.h"
#include "session/InterfaceReloader.h"
#include "session/Session.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

#include <functional>
#include <memory>

namespace corvane::test {

class ManualClock final : public Clock
{
public:
    qint64 nowMsecsSinceEpoch() const override { return m_now; }
    void set(qint64 msecs) { m_now = msecs; }
    double nowSeconds() const { return static_cast<double>(m_now) / 1000.0; }

private:
    qint64 m_now = 1'800'000'000'000;
};

// A JWT with the given payload; header and signature are never read by the client.
inline QString jwtWithPayload(const QByteArray &payload)
{
    const auto encode = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode(R"({"alg":"HS256","typ":"JWT"})") + '.' + encode(payload) +
                               ".c2lnbmF0dXJl");
}

inline QString jwtExpiringAt(double exp, const QByteArray &subject = "user-1")
{
    return jwtWithPayload(
        QJsonDocument(QJsonObject{{QStringLiteral("sub"), QString::fromLatin1(subject)},
                                  {QStringLiteral("exp"), exp}})
            .toJson(QJsonDocument::Compact));
}

// The credential store of a machine where it is either there or not.
class MemoryCredentialStore final : public CredentialStore
{
public:
    bool available = true;
    QHash<QString, QString> entries;

    QFuture<ReadResult> read(const QString &entry) override
    {
        if (!available)
            return QtFuture::makeReadyFuture(ReadResult{Outcome::Unavailable, {}});
        if (!entries.contains(entry))
            return QtFuture::makeReadyFuture(ReadResult{Outcome::NotFound, {}});
        return QtFuture::makeReadyFuture(ReadResult{Outcome::Ok, entries.value(entry)});
    }
    QFuture<Outcome> write(const QString &entry, const QString &value) override
    {
        if (!available)
            return QtFuture::makeReadyFuture(Outcome::Unavailable);
        entries.insert(entry, value);
        return QtFuture::makeReadyFuture(Outcome::Ok);
    }
    QFuture<Outcome> remove(const QString &entry) override
    {
        if (!available)
            return QtFuture::makeReadyFuture(Outcome::Unavailable);
        entries.remove(entry);
        return QtFuture::makeReadyFuture(Outcome::Ok);
    }
};

// The hub as the composition root connects it to the session: stopped when the session ends,
// restarted when a refresh asks for it.
class RecordingRealtime final
{
public:
    int stops = 0;
    int restarts = 0;
    std::function<void()> onRestart; // runs when a restart is asked for

    void follow(Session &session)
    {
        QObject::connect(&session, &Session::signingOut, &session, [this] { ++stops; });
        QObject::connect(&session, &Session::accessTokenRefreshed, &session,
                         [this](bool reconnect) {
                             if (!reconnect)
                                 return;
                             ++restarts;
                             if (onRestart)
                                 onRestart();
                         });
    }
};

class RecordingReloader final : public InterfaceReloader
{
public:
    int reloads = 0;
    std::function<void()> onReload;
    void reloadInterface() override
    {
        ++reloads;
        if (onReload)
            onReload();
    }
};

} // namespace corvane::test
