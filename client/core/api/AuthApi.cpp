/*
 * Describes the sign-in and legal catalogue requests as Call values and hands them to fetch with a
 * matching parser. The four session calls POST a JSON object and share one parser, so they succeed
 * or fail in the same way. The catalogue call relies on Call's default GET and checks its
 * documents before passing them on as raw JSON.
 */
#include "api/AuthApi.h"

#include "api/ApiCall.h"
#include "records/JsonReader.h"

#include <QJsonArray>

namespace corvane::api {

using namespace Qt::StringLiterals;

namespace {

// Held as a Parser so that fetch can deduce its result type; getCatalog passes a plain function
// and has to name the type.
const Parser<SessionAnswer> sessionAnswer = parseSessionAnswer;

std::optional<QJsonArray> parseLegalCatalog(const QJsonValue &value, QString &problem)
{
    json::ObjectReader json(value, "legal catalog");
    QJsonArray documents = json.requiredArray("documents");
    // Testing json.ok() on each turn skips the loop when the array itself was bad and ends it
    // after a failed document. The index goes into the error, so a bad second entry is reported
    // under documents[1].
    for (qsizetype i = 0; json.ok() && i < documents.size(); ++i) {
        json::ObjectReader document(documents.at(i), u"document"_s);
        document.requiredText("slug");
        document.requiredText("version");
        if (!document.ok()) {
            json.fail(u"documents[%1]"_s.arg(i), document.error());
        }
    }
    return json.finish(std::move(documents), &problem);
}

} // namespace

QFuture<ApiResult<SessionAnswer>> AuthApi::registerAccount(const Registration &registration)
{
    QJsonArray accepted;
    for (const AcceptedLegalDocument &document : registration.acceptedLegalDocuments) {
        accepted.append(QJsonObject{{u"slug"_s, document.slug}, {u"version"_s, document.version}});
    }
    QJsonObject body{{u"username"_s, registration.username},
                     {u"email"_s, registration.email},
                     {u"password"_s, registration.password},
                     {u"acceptedLegalDocuments"_s, accepted}};
    // A name of spaces only counts as empty and is left out of the body. The other fields go out
    // as given.
    const QString displayName = registration.displayName.trimmed();
    if (!displayName.isEmpty()) {
        body.insert(u"displayName"_s, displayName);
    }
    return fetch(m_client, {.method = "POST", .pattern = u"/auth/register"_s, .body = body},
                 sessionAnswer);
}

QFuture<ApiResult<SessionAnswer>> AuthApi::login(const QString &identifier, const QString &password)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/auth/login"_s,
                  .body = QJsonObject{{u"identifier"_s, identifier}, {u"password"_s, password}}},
                 sessionAnswer);
}

QFuture<ApiResult<SessionAnswer>> AuthApi::exchangeHandoff(const QString &code)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/auth/handoff/exchange"_s,
                  .body = QJsonObject{{u"code"_s, code}}},
                 sessionAnswer);
}

QFuture<ApiResult<SessionAnswer>> AuthApi::refresh(const QString &refreshToken)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/auth/refresh"_s,
                  .body = QJsonObject{{u"token"_s, refreshToken}}},
                 sessionAnswer);
}

QFuture<ApiResult<QJsonArray>> LegalApi::getCatalog()
{
    return fetch<QJsonArray>(m_client, {.pattern = u"/legal/catalog"_s}, parseLegalCatalog);
}

} // namespace corvane::api
