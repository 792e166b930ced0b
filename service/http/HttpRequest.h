#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace corvane::service::http {

// One parsed request. Header names are kept lower-case so lookups need no case folding.
struct HttpRequest
{
    QByteArray method;
    QByteArray target; // the request target as sent, path plus query
    QString path;      // percent-decoded path without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHash<QString, QString> params; // values of the {name} segments of the matched route
    QHostAddress peerAddress;

    QByteArray header(QByteArrayView name) const;
    QString param(const QString &name) const { return params.value(name); }
    QString queryValue(const QString &name) const
    {
        return query.queryItemValue(name, QUrl::FullyDecoded);
    }
    bool hasQuery(const QString &name) const { return query.hasQueryItem(name); }
    // The bearer token of the Authorization header, or an empty array.
    QByteArray bearerToken() const;
    bool wantsWebSocket() const;
};

} // namespace corvane::service::http
