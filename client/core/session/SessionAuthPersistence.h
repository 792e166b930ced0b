#pragma once

#include "stores/AuthStore.h"

namespace corvane {

class StoredSession;

// The auth store's view of the stored session: sign-in writes the tokens to the credential
// store and the user record to local storage through StoredSession.
class SessionAuthPersistence final : public AuthPersistence
{
public:
    explicit SessionAuthPersistence(StoredSession &stored);

    void writeSession(const User &user, const QString &accessToken,
                      const QString &refreshToken) override;
    void writeUser(const User &user) override;
    std::optional<QString> storedUserJson() const override;
    bool hasStoredAccessToken() const override;

private:
    StoredSession &m_stored;
};

} // namespace corvane
