#include "session/TokenExpiry.h"

#include "session/Clock.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace corvane {

std::optional<double> readTokenExpiry(QStringView token)
{
    const auto segments = token.split(u'.');
    if (segments.size() < 2)
        return std::nullopt;

    // base64url to base64; any character outside the alphabet makes the decoder refuse it.
    QByteArray payload = segments.at(1).toUtf8();
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;

    // The decoded bytes are read one character per byte, so a payload that is not UTF-8 still
    // parses as long as it is JSON.
    QJsonParseError error;
    const auto document =
        QJsonDocument::fromJson(QString::fromLatin1(decoded.decoded).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const auto exp = document.object().value(QLatin1String("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    return exp.toDouble();
}

bool isTokenExpiring(QStringView token, const Clock &clock, double thresholdSeconds)
{
    const auto exp = readTokenExpiry(token);
    if (!exp)
        return false;
    const double now = static_cast<double>(clock.nowMsecsSinceEpoch()) / 1000.0;
    return *exp - now <= thresholdSeconds;
}

} // namespace corvane
