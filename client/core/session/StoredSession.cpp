/*
 * Keeps the session's tokens in memory and mirrors them to the credential store, while the user
 * record goes to local storage. initialise fills the memory copy; token reads are then
 * synchronous, and a token change updates memory first and the credential store in the background.
 * When that store cannot be reached the tokens live on in memory, and persistenceUnavailable says
 * so once, while a session is held.
 */
#include "session/StoredSession.h"

#include "async/Async.h"
#include "session/SessionLog.h"
#include "session/SessionStorage.h"
#include "stores/KeyValueStorage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

#include <memory>

namespace corvane {

StoredSession::StoredSession(CredentialStore &credentials, KeyValueStorage &localStorage,
                             SessionStorage &sessionStorage, QObject *parent)
    : QObject(parent)
    , m_credentials(credentials)
    , m_localStorage(localStorage)
    , m_sessionStorage(sessionStorage)
{}

QFuture<void> StoredSession::initialise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Counts down the two reads. It must match the number of entries in the loop, or the promise
    // finishes too early or never.
    auto remaining = std::make_shared<int>(2);
    for (const QString &entry : {accessTokenEntry, refreshTokenEntry}) {
        async::whenFinished(
            m_credentials.read(entry), this,
            [this, entry, promise, remaining](std::optional<CredentialStore::ReadResult> read) {
                // A read without a result counts as Unavailable. Outcomes other than Ok load no
                // token, but only Unavailable marks the session as not persistent.
                const auto outcome = read ? read->outcome : CredentialStore::Outcome::Unavailable;
                // A token written or cleared while the read was under way is newer.
                if (outcome == CredentialStore::Outcome::Ok && !m_changedSinceLoad.contains(entry))
                    m_tokens.insert(entry, read->value);
                if (outcome == CredentialStore::Outcome::Unavailable)
                    m_persistent = false;
                if (--*remaining == 0) {
                    m_initialised = true;
                    if (!m_persistent)
                        qCInfo(lcSession) << "no credential store reachable; a session "
                                             "will last only until the program ends";
                    promise->finish();
                }
            });
    }
    return promise->future();
}

std::optional<QString> StoredSession::readStoredToken(const QString &entry) const
{
    // Looks in memory alone, so a token saved by an earlier run reads as none until initialise has
    // loaded it. A value " abc " comes back as "abc".
    const auto it = m_tokens.constFind(entry);
    if (it == m_tokens.cend())
        return std::nullopt;
    const QString trimmed = it->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> StoredSession::readStoredUser() const
{
    return m_localStorage.item(userEntry);
}

std::optional<QString> StoredSession::readStoredUserId() const
{
    const auto text = readStoredUser();
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue id = document.object().value(QLatin1String("id"));
    // Only a JSON string is accepted; a numeric id counts as none.
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

void StoredSession::write(const QString &accessToken, const QString &refreshToken,
                          const QJsonObject &user)
{
    // Raised before the token writes, so a write that fails later finds it and gives the notice.
    // If the store is already known to be unreachable, the notice comes at the end of this method.
    m_hasSession = true;
    writeToken(accessTokenEntry, accessToken);
    writeToken(refreshTokenEntry, refreshToken);
    writeUser(user);
    if (!m_persistent)
        markNotPersistent();
}

void StoredSession::writeUser(const QJsonObject &user)
{
    if (!m_localStorage.setItem(
            userEntry, QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact))))
        qCWarning(lcSession) << "the user record could not be saved";
}

void StoredSession::clear()
{
    // Lowered first: a removal that fails, or an earlier write whose outcome arrives late, then
    // gives no notice, as there is no session left to lose.
    m_hasSession = false;
    removeToken(accessTokenEntry);
    removeToken(refreshTokenEntry);
    m_localStorage.removeItem(userEntry);
    m_sessionStorage.removeItem(voiceResumeEntry);
}

void StoredSession::writeToken(const QString &entry, const QString &value)
{
    // Sign-in writes through both the session and the auth store; once is enough.
    if (m_persistent && m_tokens.contains(entry) && m_tokens.value(entry) == value)
        return;
    // Marks the entry as newer than a load still under way. The skip above applies only while the
    // store counts as reachable; otherwise even an equal value is written again.
    m_changedSinceLoad.insert(entry);
    m_tokens.insert(entry, value);
    async::whenFinished(m_credentials.write(entry, value), this,
                        [this](std::optional<CredentialStore::Outcome> outcome) {
                            noteOutcome(outcome.value_or(CredentialStore::Outcome::Unavailable));
                        });
}

void StoredSession::removeToken(const QString &entry)
{
    m_changedSinceLoad.insert(entry);
    m_tokens.remove(entry);
    async::whenFinished(m_credentials.remove(entry), this,
                        [this](std::optional<CredentialStore::Outcome> outcome) {
                            noteOutcome(outcome.value_or(CredentialStore::Outcome::Unavailable));
                        });
}

void StoredSession::noteOutcome(CredentialStore::Outcome outcome)
{
    if (outcome == CredentialStore::Outcome::Unavailable) {
        m_persistent = false;
        if (m_hasSession)
            markNotPersistent();
    }
}

void StoredSession::markNotPersistent()
{
    m_persistent = false;
    if (m_noticeGiven)
        return;
    m_noticeGiven = true;
    qCInfo(lcSession) << "the session is kept in memory only and will not survive a restart";
    emit persistenceUnavailable();
}

} // namespace corvane
