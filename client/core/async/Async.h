#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The one way asynchronous work continues in Corvane: every continuation is bound to an owner
// and never runs once that owner is gone. Qt's own `.then(context, ...)` asserts when the
// context dies before the future finishes, so it is not used on objects that can go away.
//
// Failures travel as values (`api::ApiResult`), never as exceptions stored in futures; a
// cancelled future means "nobody will get an answer": the request was abandoned or its owner
// went away.

namespace corvane::async {

// What happens to the watched work when the owner goes before it finishes.
enum class WhenOwnerGone
{
    LeaveRunning, // shared work (a single-flight refresh): others may still wait for it
    Cancel,       // work the owner alone asked for: cancelling a request aborts its reply
};

namespace detail {

template<typename T>
struct Identity
{
    using Value = T;
};

template<typename T>
struct IsFuture : std::false_type
{};
template<typename T>
struct IsFuture<QFuture<T>> : std::true_type
{
    using Value = T;
};

// Cancels an unfinished future when destroyed; lives as a child of the owner.
template<typename T>
class CancelOnDestroy final : public QObject
{
public:
    CancelOnDestroy(QFuture<T> future, QObject *owner)
        : QObject(owner)
        , m_future(std::move(future))
    {}
    ~CancelOnDestroy() override
    {
        if (!m_future.isFinished())
            m_future.cancel();
    }

private:
    QFuture<T> m_future;
};

// Ends a promise as cancelled when destroyed unfinished, so a chain whose owner went away
// reports "cancelled" to whoever waits at its end instead of never finishing.
template<typename R>
class PromiseGuard final : public QObject
{
public:
    explicit PromiseGuard(QObject *owner)
        : QObject(owner)
        , m_promise(std::make_shared<QPromise<R>>())
    {
        m_promise->start();
    }
    ~PromiseGuard() override
    {
        if (!m_promise->future().isFinished()) {
            m_promise->future().cancel();
            m_promise->finish();
        }
    }
    QPromise<R> &promise() { return *m_promise; }
    QFuture<R> future() { return m_promise->future(); }

private:
    std::shared_ptr<QPromise<R>> m_promise;
};

template<typename T>
std::optional<T> firstResult(const QFuture<T> &future)
{
    if (future.isCanceled() || future.resultCount() == 0)
        return std::nullopt;
    return future.resultAt(0);
}

} // namespace detail

// Runs `handler` on `owner`'s thread once `future` finishes, unless `owner` is gone by then.
// The handler gets the result (none when the future was cancelled or gave nothing), or for
// QFuture<void> whether it finished without being cancelled. Any number of these may watch one
// future.
template<typename T, typename Handler>
void whenFinished(const QFuture<T> &future, QObject *owner, Handler handler,
                  WhenOwnerGone ownerGone = WhenOwnerGone::LeaveRunning)
{
    Q_ASSERT(owner);
    auto *watcher = new QFutureWatcher<T>(owner);
    if (ownerGone == WhenOwnerGone::Cancel)
        new detail::CancelOnDestroy<T>(future, watcher);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, handler = std::move(handler)]() mutable {
                         QFuture<T> done = watcher->future();
                         watcher->disconnect();
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<T>) {
                             handler(!done.isCanceled());
                         } else {
                             handler(detail::firstResult(done));
                         }
                     });
    watcher->setFuture(future);
}

// Work the owner alone asked for: like whenFinished, and when the owner goes first the future is
// cancelled (a catalogue request aborts its reply, so no late answer reaches a store).
template<typename T, typename Handler>
void whenFinishedOwned(const QFuture<T> &future, QObject *owner, Handler handler)
{
    whenFinished(future, owner, std::move(handler), WhenOwnerGone::Cancel);
}

// Runs `handler` on the value of `future`, on `owner`'s thread, and answers its result as a new
// future. A handler that answers a future is waited for (the result is that future's value).
// When `future` is cancelled, or `owner` goes before the chain ends, the handler does not run
// and the returned future ends cancelled.
template<typename T, typename Handler>
auto continueWith(const QFuture<T> &future, QObject *owner, Handler handler,
                  WhenOwnerGone ownerGone = WhenOwnerGone::LeaveRunning)
{
    using Raw = std::conditional_t<std::is_void_v<T>, std::invoke_result<Handler>,
                                   std::invoke_result<Handler, T>>;
    using R = std::decay_t<typename Raw::type>;
    constexpr bool flattens = detail::IsFuture<R>::value;
    using Value =
        typename std::conditional_t<flattens, detail::IsFuture<R>, detail::Identity<R>>::Value;

    auto *guard = new detail::PromiseGuard<Value>(owner);
    QFuture<Value> result = guard->future();
    auto finishWith = [guard](auto &&...value) {
        if constexpr (sizeof...(value) > 0)
            guard->promise().addResult(std::forward<decltype(value)>(value)...);
        guard->promise().finish();
        guard->deleteLater();
    };
    auto cancelled = [guard] {
        guard->promise().future().cancel();
        guard->promise().finish();
        guard->deleteLater();
    };
    auto run = [guard, handler = std::move(handler), finishWith, cancelled,
                ownerGone](auto &&...value) mutable {
        // Only the flattening branch needs these; the others would leave them unused.
        (void)guard, (void)cancelled, (void)ownerGone;
        if constexpr (flattens) {
            R inner = handler(std::forward<decltype(value)>(value)...);
            whenFinished(
                inner, guard,
                [finishWith, cancelled](auto outcome) mutable {
                    if constexpr (std::is_void_v<Value>) {
                        outcome ? finishWith() : cancelled();
                    } else {
                        outcome ? finishWith(std::move(*outcome)) : cancelled();
                    }
                },
                ownerGone);
        } else if constexpr (std::is_void_v<R>) {
            handler(std::forward<decltype(value)>(value)...);
            finishWith();
        } else {
            finishWith(handler(std::forward<decltype(value)>(value)...));
        }
    };
    whenFinished(
        future, guard,
        [run = std::move(run), cancelled](auto outcome) mutable {
            if constexpr (std::is_void_v<T>) {
                outcome ? run() : cancelled();
            } else {
                outcome ? run(std::move(*outcome)) : cancelled();
            }
        },
        ownerGone);
    return result;
}

// Runs `handler` on `owner`'s thread when whoever holds `future` cancels it, unless `owner` is
// gone by then: how work learns that nobody waits for its answer any more (a request aborts).
template<typename T, typename Handler>
void whenCancelled(const QFuture<T> &future, QObject *owner, Handler handler)
{
    Q_ASSERT(owner);
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, std::move(handler));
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

// A future that finishes once every one of `futures` has finished, whether with a value or
// cancelled: the join of parallel requests. Qt 6.4's `QtFuture::whenAll` keeps every joined
// future alive for the whole process (a cycle inside its continuations), which a snapshot
// load per server switch would turn into a steady leak; this join holds no future.
template<typename... T>
QFuture<void> allFinished(const QFuture<T> &...futures)
{
    static_assert(sizeof...(T) > 0);
    auto promise = startedPromise<void>();
    QFuture<void> all = promise->future();
    auto left = std::make_shared<std::atomic<int>>(int(sizeof...(T)));
    auto oneDone = [promise, left] {
        if (--*left == 0)
            promise->finish();
    };
    (QFuture<void>(futures).then(QtFuture::Launch::Sync, oneDone).onCanceled(oneDone), ...);
    return all;
}

// A future that has already finished with `value`.
template<typename T>
QFuture<std::decay_t<T>> ready(T &&value)
{
    return QtFuture::makeReadyFuture(std::forward<T>(value));
}
inline QFuture<void> ready()
{
    return QtFuture::makeReadyFuture();
}

} // namespace corvane::async
