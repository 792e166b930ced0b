#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::service {

using Clock = std::function<QDateTime()>;

// Access tokens: JWTs signed with HS256 under the data folder's own key, carrying the user id
// in `sub` and a numeric `exp`.
class AccessTokens
{
public:
    AccessTokens(QByteArray key, int lifetimeSeconds, Clock clock);

    QString issue(const QString &userId) const;
    // The user id when the signature holds and the token has not expired.
    std::optional<QString> verify(const QByteArray &token) const;

    // The key of a data folder: read from `path`, or made and written there (owner-only) the
    // first time. Empty when the file cannot be read or written.
    static QByteArray loadOrCreateKey(const QString &path, QString *error);

private:
    QByteArray m_key;
    int m_lifetimeSeconds;
    Clock m_clock;
};

} // namespace corvane::service
