/*
 * Checks futures whose follow-up work is tied to the life of a QObject. In most tests a QPromise
 * plays the worker, so the test decides when a result, a cancel or the owner's end happens
 * relative to the others. Handlers report back through captured locals, and QTRY_VERIFY spins the
 * event loop until a flag is set. Where a handler must not run, a second watcher with a living
 * owner shows that the finish got through before the flag is read.
 */
#include "async/Async.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <memory>

using namespace corvane::async;

// Continuations bound to an owner: they run on the owner's thread with the value, never once
// the owner is gone, and an owner that owned the work cancels it on its way out.
class TstAsync : public QObject
{
    Q_OBJECT

private slots:
    void handlerGetsTheValueOnTheOwnersThread()
    {
        QObject owner;
        std::optional<int> seen;
        QThread *ranOn = nullptr;
        whenFinished(QtConcurrent::run([] { return 42; }), &owner, [&](std::optional<int> value) {
            seen = value;
            ranOn = QThread::currentThread();
        });
        // The work runs on a pool thread while this thread waits here; the wait processes events,
        // so a handler posted to the owner's thread can run.
        QTRY_VERIFY(seen.has_value());
        QCOMPARE(*seen, 42);
        QCOMPARE(ranOn, owner.thread());
    }

    void cancelledWorkGivesNoValue()
    {
        QObject owner;
        QPromise<int> promise;
        promise.start();
        bool ran = false;
        // Starts with a value, so an empty optional at the end shows that the handler was passed
        // one.
        std::optional<int> seen = 1;
        whenFinished(promise.future(), &owner, [&](std::optional<int> value) {
            ran = true;
            seen = value;
        });
        promise.future().cancel();
        promise.finish();
        QTRY_VERIFY(ran);
        QVERIFY(!seen.has_value());
    }

    void ownerGoneFirstRunsNothing_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::newRow("shared work is left running") << false;
        QTest::newRow("owned work is cancelled") << true;
    }

    void ownerGoneFirstRunsNothing()
    {
        QFETCH(bool, owned);
        QPromise<int> promise;
        promise.start();
        bool ran = false;
        {
            // The owner dies at the end of this block, after both continuations are registered and
            // before the promise has a result.
            QObject owner;
            whenFinished(
                promise.future(), &owner, [&](std::optional<int>) { ran = true; },
                owned ? WhenOwnerGone::Cancel : WhenOwnerGone::LeaveRunning);
            // In the row that leaves work running, this chain also has to leave its input
            // uncancelled when the owner goes, or the isCanceled check below fails.
            auto chained = continueWith(promise.future(), &owner, [&](int) {
                ran = true;
                return 1;
            });
            Q_UNUSED(chained);
        }
        QCOMPARE(promise.future().isCanceled(), owned);
        // In the cancelled row QPromise drops this result; in the other row it is a real value
        // that neither handler may receive.
        promise.addResult(7);
        promise.finish();
        // Another watcher, created after the owner went, proves the finish was delivered.
        QObject witness;
        bool delivered = false;
        whenFinished(promise.future(), &witness, [&](std::optional<int>) { delivered = true; });
        QTRY_VERIFY(delivered);
        QVERIFY(!ran);
    }

    void chainEndsCancelledWhenItsOwnerGoes()
    {
        QPromise<int> promise;
        promise.start();
        QFuture<QString> chained;
        {
            QObject owner;
            chained = continueWith(promise.future(), &owner,
                                   [](int value) { return QString::number(value); });
        }
        // A plain QVERIFY with no event loop in between: the chain has to be settled by the time
        // the owner's destructor returns, though its input is still running.
        QVERIFY(chained.isFinished());
        QVERIFY(chained.isCanceled());
        promise.addResult(1);
        promise.finish();
    }

    void chainsAndFlattens()
    {
        QObject owner;
        QPromise<int> first;
        first.start();
        // QPromise can be moved but not copied, so a shared pointer lets the handler and the test
        // use the same one.
        auto second = std::make_shared<QPromise<QString>>();
        second->start();
        bool handedOver = false;
        // The handler returns a future, yet the chain is a QFuture<QString> and not a future of a
        // future: it takes over the inner result.
        QFuture<QString> chained = continueWith(first.future(), &owner, [&, second](int) {
            handedOver = true;
            return second->future();
        });
        QFuture<int> length =
            continueWith(chained, &owner, [](const QString &text) { return int(text.size()); });
        QFuture<void> done = continueWith(length, &owner, [](int) {});
        first.addResult(1);
        first.finish();
        QTRY_VERIFY(handedOver);
        // The handler has returned by now, but the inner promise is still open, so the chain must
        // be open too.
        QVERIFY(!chained.isFinished());
        second->addResult(QStringLiteral("four"));
        second->finish();
        // The last link finishes after the others, so the result() calls below do not block this
        // thread, which has to deliver the handlers.
        QTRY_VERIFY(done.isFinished());
        QCOMPARE(chained.result(), QStringLiteral("four"));
        QCOMPARE(length.result(), 4);
        QVERIFY(!done.isCanceled());
    }

    void cancelledInputCancelsTheChain()
    {
        QObject owner;
        // With a void input the handler takes no argument.
        QPromise<void> promise;
        promise.start();
        bool ran = false;
        QFuture<int> chained = continueWith(promise.future(), &owner, [&] {
            ran = true;
            return 1;
        });
        promise.future().cancel();
        promise.finish();
        QTRY_VERIFY(chained.isFinished());
        QVERIFY(chained.isCanceled());
        QVERIFY(!ran);
    }

    void cancelWatchRunsOnlyOnCancelWhileItsOwnerLives_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("ownerGone");
        QTest::addColumn<bool>("runs");
        QTest::newRow("cancelled") << true << false << true;
        QTest::newRow("finished with a value") << false << false << false;
        QTest::newRow("cancelled after the owner went") << true << true << false;
    }

    void cancelWatchRunsOnlyOnCancelWhileItsOwnerLives()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, ownerGone);
        QFETCH(bool, runs);
        auto owner = std::make_unique<QObject>();
        QPromise<int> promise;
        promise.start();
        bool ran = false;
        // The owner is a unique_ptr so that one row can destroy it between this registration and
        // the cancel.
        whenCancelled(promise.future(), owner.get(), [&] { ran = true; });
        if (ownerGone)
            owner.reset();
        if (cancel)
            promise.future().cancel();
        else
            promise.addResult(1);
        promise.finish();
        QObject witness;
        bool delivered = false;
        whenFinished(promise.future(), &witness, [&](std::optional<int>) { delivered = true; });
        QTRY_VERIFY(delivered);
        QCOMPARE(ran, runs);
    }

    void joinFinishesWhenTheLastPartHasFinishedOrBeenCancelled()
    {
        QPromise<int> number;
        QPromise<QString> text;
        number.start();
        text.start();
        // The first part is finished before the join is made, and the parts have different result
        // types.
        const QFuture<void> all = allFinished(ready(QStringList{QStringLiteral("ready")}),
                                              number.future(), text.future());
        number.addResult(1);
        number.finish();
        QVERIFY(!all.isFinished());
        text.future().cancel();
        text.finish();
        // Checked without spinning the event loop, so the join must complete during the last
        // part's finish(). One cancelled part does not make the join cancelled.
        QVERIFY(all.isFinished());
        QVERIFY(!all.isCanceled());
    }

    void handlerMayDropItsOwner()
    {
        // On the heap because the handler deletes it; whenFinished must not touch the owner once
        // the handler returns.
        auto *owner = new QObject;
        QPromise<int> promise;
        promise.start();
        bool ran = false;
        whenFinished(promise.future(), owner, [&](std::optional<int>) {
            ran = true;
            delete owner;
        });
        promise.addResult(3);
        promise.finish();
        QTRY_VERIFY(ran);
    }
};

QTEST_GUILESS_MAIN(TstAsync)
#include "tst_async.moc"
