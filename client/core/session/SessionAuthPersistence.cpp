/*
 * Adapts StoredSession to the auth store's persistence interface by turning users into JSON and
 * forwarding the calls; it holds no session data itself.
 */
#include "session/SessionAuthPersistence.h"

#include "session/StoredSession.h"

namespace corvane {

SessionAuthPersistence::SessionAuthPersistence(StoredSession &stored)
    : m_stored(stored)
{}

void SessionAuthPersistence::writeSession(const User &user, const QString &accessToken,
                                          const QString &refreshToken)
{
    m_stored.write(accessToken, refreshToken, user.toJson());
}

void SessionAuthPersistence::writeUser(const User &user)
{
    m_stored.writeUser(user.toJson());
}

std::optional<QString> SessionAuthPersistence::storedUserJson() const
{
    return m_stored.readStoredUser();
}

bool SessionAuthPersistence::hasStoredAccessToken() const
{
    // A stored token of only whitespace reads as none, so it counts as absent here.
    return m_stored.readStoredToken(StoredSession::accessTokenEntry).has_value();
}

} // namespace corvane
