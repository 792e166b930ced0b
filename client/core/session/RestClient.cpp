/*
 * Sends JSON requests to the service and turns the answers into ApiReply values. A request first
 * waits for a token from the session and then goes on the wire; its answer is delivered, or sent
 * round once more after a token refresh. A failed refresh or revoked platform access also ends the
 * session. One shared Call carries the request, the caller's promise and the retry flag through
 * these asynchronous steps, which end in finish, with a result, or abandon, without one.
 */
#include "session/RestClient.h"

#include "async/Async.h"
#include "session/HttpTransport.h"
#include "session/Session.h"
#include "session/SessionLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

namespace corvane {

struct RestClient::Call
{
    ApiRequest request;
    QPromise<ApiReply> promise;
    // The retry replaces this future, so a cancellation that goes through the Call reaches the
    // latest request.
    QFuture<HttpResponse> onWire;
    // Set before the refresh starts, so a second 401 goes to the caller instead of starting
    // another round.
    bool retried = false;
};

namespace {
// Any JSON text, scalars included (QJsonDocument only takes objects and arrays at the top).
std::optional<QJsonValue> parseJsonValue(const QByteArray &text)
{
    // An empty body, such as that of a 204, counts as null; wrapped, it would give an empty array
    // and be rejected below.
    if (text.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson('[' + text + ']', &error);
    // The text 5 becomes [5] and yields one element, while 1,2 becomes [1,2], which parses but is
    // not a single value, hence the size check.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

QByteArray toJsonText(const QJsonValue &value)
{
    // Wrapping in an array serialises scalars too; the brackets are cut off again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The string "a" wraps to ["a"], five bytes, and mid(1, 3) leaves "a" with its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

ApiError errorFrom(const HttpResponse &response)
{
    ApiError error;
    error.status = response.status;
    // A body that is not a JSON object gives an empty object here, so the error still carries the
    // status and its other fields keep their defaults.
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();
    if (const QJsonValue code = body.value(QLatin1String("code")); code.isString())
        error.code = code.toString();
    if (const QJsonValue message = body.value(QLatin1String("message")); message.isString())
        error.message = message.toString();
    if (const QJsonValue metadata = body.value(QLatin1String("metadata")); metadata.isObject())
        error.metadata = metadata.toObject();
    return error;
}

// The requests that ask for a new session rather than use the stored one.
bool signsIn(const QString &path)
{
    static const QStringList paths{QStringLiteral("/auth/login"), QStringLiteral("/auth/register"),
                                   QStringLiteral("/auth/handoff/exchange")};
    return paths.contains(path);
}

// A 401 from the credential exchanges means wrong credentials or a spent code, not an expired
// session: the caller shows it, and nothing is refreshed or signed out.
bool isCredentialExchange(const QString &path)
{
    return path == u"/auth/refresh" || signsIn(path);
}

ApiReply replyFrom(const HttpResponse &response)
{
    ApiReply reply;
    reply.status = response.status;
    if (!response.isSuccess()) {
        reply.error = errorFrom(response);
        return reply;
    }
    const auto body = parseJsonValue(response.body);
    if (!body) {
        qCWarning(lcSession) << "the service answered with malformed JSON, status"
                             << response.status;
        // A 200 with a broken body becomes an error reply with status 200, which matches neither
        // the 401 nor the 403 case in handleFailure.
        reply.error = ApiError{response.status, {}, {}, {}};
        return reply;
    }
    reply.body = *body;
    return reply;
}

// Only a 403 whose message contains one of these two phrases counts, and the match is
// case-sensitive. Other 403 answers reach the caller as ordinary errors.
bool revokesPlatformAccess(const ApiReply &reply)
{
    if (reply.status != 403 || !reply.error)
        return false;
    const QString &message = reply.error->message;
    return message.contains(QLatin1String("platform genelinde")) ||
           message.contains(QLatin1String("platform-wide"));
}
} // namespace

RestClient::RestClient(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{}

QFuture<ApiReply> RestClient::send(ApiRequest request)
{
    auto call = std::make_shared<Call>();
    call->request = std::move(request);
    call->promise.start();
    QFuture<ApiReply> future = call->promise.future();
    async::whenCancelled(future, this, [call] { call->onWire.cancel(); });

    TokenOptions options;
    options.minValiditySeconds = minValiditySeconds;
    async::whenFinished(m_session.getValidAccessToken(options), this,
                        [this, call](std::optional<std::optional<QString>> token) {
                            // A lookup without a result and one that found no token are treated
                            // alike: the request goes out without an Authorization header, as a
                            // sign-in before any session does.
                            dispatch(call, token.value_or(std::nullopt));
                        });
    return future;
}

void RestClient::dispatch(const std::shared_ptr<Call> &call, const std::optional<QString> &token)
{
    // The caller may have cancelled while the token was awaited, when no request was on the wire
    // to cancel, so the send has to be stopped here.
    if (call->promise.isCanceled()) {
        abandon(call);
        return;
    }

    HttpRequest wire;
    wire.method = call->request.method;
    // The path arrives percent-encoded; tolerant parsing keeps its escapes as they are.
    wire.url = QUrl(m_session.endpoints().restBaseUrl().toString() + call->request.path,
                    QUrl::TolerantMode);
    if (!call->request.query.isEmpty())
        wire.url.setQuery(call->request.query);
    wire.headers.append(HttpHeader("Content-Type", "application/json"));
    if (token)
        wire.headers.append(HttpHeader("Authorization", "Bearer " + token->toUtf8()));
    if (call->request.body)
        wire.body = toJsonText(*call->request.body);

    call->onWire = sendHttp(m_session.network(), wire);
    async::whenFinished(call->onWire, this, [this, call](std::optional<HttpResponse> response) {
        if (call->promise.isCanceled() || !response) {
            abandon(call);
            return;
        }
        ApiReply reply = replyFrom(*response);
        if (reply.ok())
            finish(call, std::move(reply));
        else
            handleFailure(call, std::move(reply));
    });
}

void RestClient::handleFailure(const std::shared_ptr<Call> &call, ApiReply reply)
{
    if (reply.status == 401 && !call->retried && !isCredentialExchange(call->request.path)) {
        retryAfterRefresh(call, std::move(reply));
        return;
    }
    // A banned account that tries to sign in has no session to end: the sign-in shows why.
    if (revokesPlatformAccess(reply) && !signsIn(call->request.path)) {
        revokePlatformAccess(call, std::move(reply));
        return;
    }
    finish(call, std::move(reply));
}

void RestClient::retryAfterRefresh(const std::shared_ptr<Call> &call, ApiReply)
{
    call->retried = true;
    // Passing true also asks for a realtime reconnect. Calls that get a 401 together share one
    // refresh inside the session, and each is then dispatched again with the new token.
    async::whenFinished(m_session.refreshSession(true), this,
                        [this, call](std::optional<std::optional<SessionAnswer>> answer) {
                            if (call->promise.isCanceled()) {
                                abandon(call);
                                return;
                            }
                            if (answer && *answer) {
                                dispatch(call, (*answer)->accessToken);
                                return;
                            }
                            // The caller's request never completes: the interface is going away.
                            abandon(call);
                            m_session.forceSignOut();
                        });
}

void RestClient::revokePlatformAccess(const std::shared_ptr<Call> &call, ApiReply forbidden)
{
    qCInfo(lcSession) << "platform access revoked; clearing the session";
    // The session ends before the promise finishes, so the caller's continuation receives the 403
    // with the stored tokens already cleared.
    m_session.endSession();
    finish(call, std::move(forbidden));
}

void RestClient::finish(const std::shared_ptr<Call> &call, ApiReply reply)
{
    call->promise.addResult(std::move(reply));
    call->promise.finish();
}

void RestClient::abandon(const std::shared_ptr<Call> &call)
{
    // Cancelled and finished without a result: continuations never run, and nothing keeps the
    // call alive.
    call->promise.future().cancel();
    call->promise.finish();
}

} // namespace corvane
