#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace corvane {

// What sign-in, registration, hand-off exchange and refresh answer with.
struct SessionAnswer
{
    QString accessToken;
    QString refreshToken;
    QJsonObject user;

    // None unless both tokens are non-empty strings and `user` is an object.
    static std::optional<SessionAnswer> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
};

} // namespace corvane
