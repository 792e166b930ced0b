#pragma once

#include "Async.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace corvane {

using async::whenFinished;

// Runs `handler` on `context`'s thread when `future` is cancelled by whoever holds it.
template<typename T, typename Handler>
void whenCancelled(const QFuture<T> &future, QObject *context, Handler handler)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, context, std::move(handler));
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);
}

using async::startedPromise;

} // namespace corvane
