#pragma once

#include "api/ApiPath.h"
#include "api/ApiResult.h"
#include "session/ApiClient.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonValue>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvane::api {

// Parses one answer body; on failure returns none and says why in `problem`.
template<typename T>
using Parser = std::function<std::optional<T>(const QJsonValue &, QString &problem)>;

// One operation of the catalogue before its path is built.
struct Call
{
    QByteArray method = "GET";
    QString pattern; // "/servers/{}/channels"; see buildPath
    QStringList params = {};
    QUrlQuery query = {};
    std::optional<QJsonValue> body = {};
};

// The request for a call, or none when a path parameter cannot be a path segment.
std::optional<ApiRequest> requestFor(const Call &call);

// The error of an answer that arrived but cannot be read as the operation's record.
ApiError malformedAnswer(int status, const QString &problem);
// The error of a call refused before sending because a path parameter is not a segment.
ApiError invalidPathParameter();

// The result of one reply: its error, the parsed answer, or the parse problem as an error.
template<typename T>
ApiResult<T> resultOf(const ApiReply &reply, const Parser<T> &parse)
{
    if (!reply.ok()) {
        return ApiResult<T>(*reply.error);
    }
    QString problem;
    std::optional<T> value = parse(reply.body, problem);
    if (!value) {
        return ApiResult<T>(malformedAnswer(reply.status, problem));
    }
    return ApiResult<T>(std::move(*value));
}

// Runs `cancelRequests` when whoever holds `answer` cancels it: how a catalogue call aborts the
// replies behind it. Not bound to an owner: the watch lasts exactly as long as the answer is
// awaited.
template<typename T, typename Cancel>
void onAnswerCancelled(const QFuture<T> &answer, Cancel cancelRequests)
{
    auto *watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, std::move(cancelRequests));
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(answer);
}

// Sends the call and parses a successful answer with `parse`. Cancelling the returned future
// cancels the request itself (the client aborts the reply), so an owner that goes away leaves
// no answer on its way to a store.
template<typename T>
QFuture<ApiResult<T>> fetch(ApiClient &client, const Call &call, Parser<T> parse)
{
    std::optional<ApiRequest> request = requestFor(call);
    if (!request) {
        return QtFuture::makeReadyFuture(ApiResult<T>(invalidPathParameter()));
    }
    QFuture<ApiReply> sent = client.send(std::move(*request));
    auto promise = std::make_shared<QPromise<ApiResult<T>>>();
    promise->start();
    QFuture<ApiResult<T>> result = promise->future();
    onAnswerCancelled(result, [sent]() mutable { sent.cancel(); });
    sent.then(QtFuture::Launch::Sync,
              [promise, parse = std::move(parse)](const ApiReply &reply) {
                  if (!promise->isCanceled()) {
                      promise->addResult(resultOf(reply, parse));
                  }
                  promise->finish();
              })
        .onCanceled([promise] {
            promise->future().cancel();
            promise->finish();
        });
    return result;
}

// Sends the call; the answer's body is not read.
QFuture<ApiStatus> perform(ApiClient &client, const Call &call);

// A list answer whose every element must parse; one bad element fails the whole list.
template<typename T>
Parser<QList<T>> listOf(Parser<T> element)
{
    return [element = std::move(element)](const QJsonValue &value,
                                          QString &problem) -> std::optional<QList<T>> {
        if (!value.isArray()) {
            problem = QStringLiteral("expected a list");
            return std::nullopt;
        }
        const QJsonArray array = value.toArray();
        QList<T> items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            QString elementProblem;
            std::optional<T> item = element(array.at(i), elementProblem);
            if (!item) {
                problem = QStringLiteral("element %1: ").arg(i) + elementProblem;
                return std::nullopt;
            }
            items.append(std::move(*item));
        }
        return items;
    };
}

// Answers only other areas read field by field: the client checks the JSON kind only.
std::optional<QJsonObject> anyObject(const QJsonValue &value, QString &problem);
std::optional<QJsonArray> anyList(const QJsonValue &value, QString &problem);

} // namespace corvane::api
