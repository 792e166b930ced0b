#pragma once

#include "records/UserRecords.h"
#include "stores/Store.h"

#include <QJsonObject>

#include <optional>

namespace corvane {

struct AuthState
{
    std::optional<User> user;
    bool isAuthenticated = false;

    friend bool operator==(const AuthState &, const AuthState &) = default;
};

// Where the auth store mirrors the stored session (tokens in credential storage, the user
// record in local storage). Implemented by the session layer.
class AuthPersistence
{
public:
    virtual ~AuthPersistence() = default;
    virtual void writeSession(const User &user, const QString &accessToken,
                              const QString &refreshToken) = 0;
    virtual void writeUser(const User &user) = 0;
    virtual std::optional<QString> storedUserJson() const = 0;
    virtual bool hasStoredAccessToken() const = 0;
};

// Who is signed in. The sign-out sequence itself (leave voice, stop the hub, clear the
// stored session, reset the stores) is run by the session layer, which ends with clear().
class AuthStore : public Store<AuthState>
{
public:
    explicit AuthStore(AuthPersistence *persistence = nullptr);

    void setAuth(const User &user, const QString &accessToken, const QString &refreshToken);
    // Merges the keys of `partial` into the user; a malformed result changes nothing.
    void updateUser(const QJsonObject &partial);
    // Takes the user of the stored session into the store when a user and an access token are
    // stored; answers whether it did.
    bool initFromStorage();
    // The store's own part of signing out: nobody is signed in.
    void clear();

    // The stored "user" text reduced to the eight User fields over their defaults; nothing
    // when it is not a JSON object or holds a field of the wrong type.
    static std::optional<User> userFromStorage(const QString &stored);

private:
    AuthPersistence *m_persistence;
};

} // namespace corvane
