#pragma once

#include "api/ApiResult.h"
#include "api/CatalogueRecords.h"

#include <QFuture>
#include <QList>
#include <QString>

namespace corvane::api {

struct AcceptedLegalDocument
{
    QString slug = {};
    QString version = {};
};

struct Registration
{
    QString username = {};
    QString displayName = {}; // trimmed; left out when empty
    QString email = {};
    QString password = {};
    QList<AcceptedLegalDocument> acceptedLegalDocuments = {};
};

// authApi: sign-in, registration and the hand-off exchange, each answering a session.
class AuthApi
{
public:
    explicit AuthApi(ApiClient &client)
        : m_client(client)
    {}

    // `register` in the catalogue; the name is a C++ keyword.
    QFuture<ApiResult<SessionAnswer>> registerAccount(const Registration &registration);
    QFuture<ApiResult<SessionAnswer>> login(const QString &identifier, const QString &password);
    QFuture<ApiResult<SessionAnswer>> exchangeHandoff(const QString &code);
    QFuture<ApiResult<SessionAnswer>> refresh(const QString &refreshToken);

private:
    ApiClient &m_client;
};

// legalApi
class LegalApi
{
public:
    explicit LegalApi(ApiClient &client)
        : m_client(client)
    {}

    // The `documents` of the catalogue; each is an object with text `slug` and `version`.
    QFuture<ApiResult<QJsonArray>> getCatalog();

private:
    ApiClient &m_client;
};

} // namespace corvane::api
