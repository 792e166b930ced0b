/*
 * Holds the signed-in user and mirrors it to an optional persistence object. Signing in and
 * profile merges go to persistence first and then to the state; restoring a session runs the other
 * way, from the stored text through the record parser into the state. Clearing touches the state
 * alone and leaves the stored session for the session layer to remove.
 */
#include "stores/AuthStore.h"

#include "stores/StoresLog.h"

#include <QJsonDocument>

namespace corvane {

AuthStore::AuthStore(AuthPersistence *persistence)
    : m_persistence(persistence)
{}

void AuthStore::setAuth(const User &user, const QString &accessToken, const QString &refreshToken)
{
    if (m_persistence)
        m_persistence->writeSession(user, accessToken, refreshToken);
    update([&](AuthState &s) {
        // Both assignments run before the || is evaluated; joined directly, a changed user would
        // short-circuit and leave isAuthenticated unset.
        const bool a = assign(s.user, std::optional<User>(user));
        const bool b = assign(s.isAuthenticated, true);
        return a || b;
    });
}

void AuthStore::updateUser(const QJsonObject &partial)
{
    if (!state().user)
        return;
    const std::optional<User> merged = state().user->merged(partial);
    if (!merged) {
        qCWarning(lcStores) << "ignored a malformed user update";
        return;
    }
    if (m_persistence)
        m_persistence->writeUser(*merged);
    update([&](AuthState &s) { return assign(s.user, merged); });
}

bool AuthStore::initFromStorage()
{
    // A stored user without an access token is not restored. Each path that answers false leaves
    // the state as it was, so a null persistence simply means signed out at start.
    if (!m_persistence || !m_persistence->hasStoredAccessToken())
        return false;
    const std::optional<QString> stored = m_persistence->storedUserJson();
    if (!stored)
        return false;
    const std::optional<User> user = userFromStorage(*stored);
    if (!user) {
        qCWarning(lcStores) << "stored user record is malformed; staying signed out";
        return false;
    }
    update([&](AuthState &s) {
        const bool a = assign(s.user, user);
        const bool b = assign(s.isAuthenticated, true);
        return a || b;
    });
    return true;
}

void AuthStore::clear()
{
    update([](AuthState &s) {
        const bool a = assign(s.user, std::nullopt);
        const bool b = assign(s.isAuthenticated, false);
        return a || b;
    });
}

std::optional<User> AuthStore::userFromStorage(const QString &stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    // A stored record may predate fields, which the record parser defaults; a record without an
    // id names nobody, so the user signs in again rather than running as no one.
    return User::fromJson(document.object());
}

} // namespace corvane
