#pragma once

#include "session/CredentialStore.h"
#include "session/SessionAnswer.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

class KeyValueStorage;
class SessionStorage;

// The stored session: the two tokens in the credential store and the user record in local
// storage. Reading the credential store is asynchronous, so the tokens are loaded once by
// initialise() into a cache; reads are then synchronous and writes go to both. It lives as long
// as the program (not the interface), so tokens that only exist in memory survive a reload.
class StoredSession : public QObject
{
    Q_OBJECT
public:
    static inline const QString accessTokenEntry = QStringLiteral("accessToken");
    static inline const QString refreshTokenEntry = QStringLiteral("refreshToken");
    static inline const QString userEntry = QStringLiteral("user");
    static inline const QString voiceResumeEntry = QStringLiteral("corvane.voice.resume");

    StoredSession(CredentialStore &credentials, KeyValueStorage &localStorage,
                  SessionStorage &sessionStorage, QObject *parent = nullptr);

    // Loads both tokens from the credential store. Finishes when they are in the cache; an
    // unreachable store leaves them missing and the session in memory only.
    QFuture<void> initialise();
    bool isInitialised() const { return m_initialised; }

    // The entry with surrounding white space removed; none when missing or blank.
    std::optional<QString> readStoredToken(const QString &entry) const;
    // The stored "user" JSON text, as written.
    std::optional<QString> readStoredUser() const;
    // `id` of the stored user; none when missing or not valid JSON.
    std::optional<QString> readStoredUserId() const;

    // Writes the two tokens and the user record.
    void write(const QString &accessToken, const QString &refreshToken, const QJsonObject &user);
    void write(const SessionAnswer &answer)
    {
        write(answer.accessToken, answer.refreshToken, answer.user);
    }
    // Replaces the stored user record only (a profile change).
    void writeUser(const QJsonObject &user);
    // Removes the tokens, the user record and the voice room remembered for this run.
    void clear();

    // False once the credential store turned out unreachable: the session ends with the program.
    bool isPersistent() const { return m_persistent; }

signals:
    // Emitted at most once per run, when a session is stored that will not survive a restart.
    void persistenceUnavailable();

private:
    void writeToken(const QString &entry, const QString &value);
    void removeToken(const QString &entry);
    void noteOutcome(CredentialStore::Outcome outcome);
    void markNotPersistent();

    CredentialStore &m_credentials;
    KeyValueStorage &m_localStorage;
    SessionStorage &m_sessionStorage;
    QHash<QString, QString> m_tokens;
    QSet<QString> m_changedSinceLoad;
    bool m_initialised = false;
    bool m_persistent = true;
    bool m_noticeGiven = false;
    bool m_hasSession = false;
};

} // namespace corvane
