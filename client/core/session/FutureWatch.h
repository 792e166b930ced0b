#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace corvane {

// Runs `handler` on `context`'s thread once `future` finishes. The handler gets the result
// (none when the future was cancelled or gave nothing), or for QFuture<void> whether it finished
// without being cancelled. Unlike QFuture::then, any number of these may watch one future, and
// none fires after `context` is gone. A failure stored in the future is never rethrown.
template<typename T, typename Handler>
void whenFinished(const QFuture<T> &future, QObject *context, Handler handler)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> done = watcher->future();
                         if constexpr (std::is_void_v<T>) {
                             handler(!done.isCanceled());
                         } else {
                             std::optional<T> result;
                             if (!done.isCanceled() && done.resultCount() > 0)
                                 result = done.resultAt(0);
                             handler(std::move(result));
                         }
                     });
    watcher->setFuture(future);
}

// Runs `handler` on `context`'s thread when `future` is cancelled by whoever holds it.
template<typename T, typename Handler>
void whenCancelled(const QFuture<T> &future, QObject *context, Handler handler)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, context, std::move(handler));
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);
}

// A started promise shared by the handlers that will fulfil it.
template<typename T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

} // namespace corvane
