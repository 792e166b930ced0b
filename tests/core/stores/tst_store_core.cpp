#include "stores/ListKeys.h"
#include "stores/MessageStore.h"
#include "stores/StoreSlice.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

// A list of texts written as plain literals.
QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

Message message(const QString &id, const QString &channel = QStringLiteral("c1"))
{
    Message m;
    m.id = id;
    m.channelId = channel;
    m.content = QStringLiteral("text of ") + id;
    return m;
}

QStringList ids(const KeyedList<Message> &list)
{
    QStringList result;
    for (const Message &m : list)
        result.append(m.id);
    return result;
}

} // namespace

class TestStoreCore : public QObject
{
    Q_OBJECT

private slots:
    void olderViewsKeepTheirElements()
    {
        KeyedList<Message> a;
        for (int i = 0; i < 100; ++i)
            a = a.appended(message(QString::number(i)));
        const KeyedList<Message> b = a.appended(message(QStringLiteral("x")));
        const Message &kept = a.at(99);

        // The newer list wrote into the shared chunk; the older one neither sees the element
        // nor finds its key.
        QCOMPARE(a.size(), 100);
        QCOMPARE(b.size(), 101);
        QVERIFY(!a.contains(QStringLiteral("x")));
        QVERIFY(b.contains(QStringLiteral("x")));

        // Appending to the older list again branches; both branches stay intact.
        const KeyedList<Message> c = a.appended(message(QStringLiteral("y")));
        QCOMPARE(b.last().id, QStringLiteral("x"));
        QCOMPARE(c.last().id, QStringLiteral("y"));
        QVERIFY(!c.contains(QStringLiteral("x")));
        QVERIFY(!b.contains(QStringLiteral("y")));
        QCOMPARE(&a.at(99), &kept); // elements never move
    }

    void pagesGoBeforeWithoutCopying()
    {
        KeyedList<Message> a;
        for (int i = 0; i < 200; ++i)
            a = a.appended(message(QString::number(i)));
        QList<Message> page;
        for (int i = 0; i < 50; ++i)
            page.append(message(u"old%1"_s.arg(i)));
        const KeyedList<Message> b = a.prepended(page);

        // The loaded elements stay where they are; the older list sees none of the page.
        QCOMPARE(b.size(), 250);
        QCOMPARE(&b.at(50), &a.at(0));
        QCOMPARE(&b.at(249), &a.at(199));
        QCOMPARE(b.indexOf(u"old0"_s), 0);
        QCOMPARE(b.indexOf(u"0"_s), 50);
        QCOMPARE(a.indexOf(u"old0"_s), -1);
        QCOMPARE(a.indexOf(u"0"_s), 0);

        // Both ends keep growing; a page before the older list again branches.
        const KeyedList<Message> c = b.appended(message(u"new"_s)).prepended(page.mid(0, 1));
        // A known key: rebuilt, and it is found at its first place.
        QCOMPARE(c.size(), 252);
        QCOMPARE(c.indexOf(u"old0"_s), 0);
        QCOMPARE(c.last().id, u"new"_s);
        const KeyedList<Message> d = a.prepended({message(u"other"_s)});
        QCOMPARE(d.indexOf(u"other"_s), 0);
        QCOMPARE(d.indexOf(u"old49"_s), -1);
        QCOMPARE(b.indexOf(u"other"_s), -1);
        QCOMPARE(b.at(49).id, u"old49"_s);
        // A key the older list put before itself cannot be appended to the newer one in place.
        const KeyedList<Message> e = b.appended(message(u"other"_s));
        QCOMPARE(e.indexOf(u"other"_s), 250);
        QCOMPARE(d.indexOf(u"other"_s), 0);
    }

    void replacedListsShareKeys()
    {
        KeyedList<Message> a = KeyedList<Message>::fromList(
            {message(QStringLiteral("1")), message(QStringLiteral("2"))});
        Message edited = message(QStringLiteral("1"));
        edited.content = QStringLiteral("edited");
        const KeyedList<Message> b = a.replacedAt(0, edited);
        QCOMPARE(a.at(0).content, QStringLiteral("text of 1"));
        QCOMPARE(b.at(0).content, QStringLiteral("edited"));

        // The edited list is now the one that may grow in place; the old one branches.
        const KeyedList<Message> b2 = b.appended(message(QStringLiteral("3")));
        const KeyedList<Message> a2 = a.appended(message(QStringLiteral("4")));
        QCOMPARE(ids(b2), (strings({"1", "2", "3"})));
        QCOMPARE(ids(a2), (strings({"1", "2", "4"})));
        QCOMPARE(b2.indexOf(QStringLiteral("3")), 2);
        QCOMPARE(a2.indexOf(QStringLiteral("3")), -1);
        QCOMPARE(a2.indexOf(QStringLiteral("4")), 2);
    }

    void editedOlderListDoesNotInheritNewerKeys()
    {
        const KeyedList<Message> a = KeyedList<Message>::fromList(
            {message(QStringLiteral("1")), message(QStringLiteral("2"))});
        const KeyedList<Message> b = a.appended(message(QStringLiteral("x")));
        Message edited = message(QStringLiteral("2"));
        edited.content = QStringLiteral("edited");
        // Editing the older list, then growing it: it must not take over the index that the
        // newer list already extended.
        const KeyedList<Message> c = a.replacedAt(1, edited)
                                         .appended(message(QStringLiteral("y")))
                                         .appended(message(QStringLiteral("x")));
        QCOMPARE(c.indexOf(QStringLiteral("x")), 3);
        QCOMPARE(c.indexOf(QStringLiteral("y")), 2);
        QCOMPARE(b.indexOf(QStringLiteral("x")), 2);
        QCOMPARE(b.indexOf(QStringLiteral("y")), -1);
    }

    // Random edits on random earlier versions, checked against plain lists.
    void matchesPlainListsUnderBranching()
    {
        QRandomGenerator random(20261215);
        QList<KeyedList<Message>> versions{KeyedList<Message>()};
        QList<QList<Message>> models{QList<Message>()};
        int nextId = 0;
        for (int step = 0; step < 3000; ++step) {
            // Mostly recent versions, so lists grow past a chunk; sometimes any older one.
            const qsizetype recent = std::min<qsizetype>(versions.size(), 4);
            const qsizetype base = random.bounded(2) == 0
                                       ? random.bounded(versions.size())
                                       : versions.size() - 1 - random.bounded(recent);
            KeyedList<Message> list = versions.at(base);
            QList<Message> model = models.at(base);
            const int op = random.bounded(10);
            if (op < 6 || model.isEmpty()) {
                // Now and then an id already used elsewhere, so keys collide across branches.
                const QString id = QString::number(random.bounded(2) == 0 && nextId > 0
                                                       ? random.bounded(std::min(nextId, 40))
                                                       : nextId++);
                list = list.appended(message(id));
                model.append(message(id));
            } else if (op < 8) {
                const qsizetype i = random.bounded(model.size());
                Message m = model.at(i);
                m.content = QString::number(step);
                list = list.replacedAt(i, m);
                model[i] = m;
            } else if (op < 9) {
                const qsizetype i = random.bounded(model.size());
                list = list.removedAt(i);
                model.removeAt(i);
            } else {
                // A page of up to three before the list, now and then with a key in use.
                QList<Message> page;
                for (qsizetype n = 1 + random.bounded(3); n > 0; --n)
                    page.append(message(QString::number(
                        random.bounded(8) == 0 && nextId > 0 ? random.bounded(nextId) : nextId++)));
                list = list.prepended(page);
                model = page + model;
            }
            versions.append(list);
            models.append(model);
        }
        for (qsizetype v = 0; v < versions.size(); ++v) {
            const KeyedList<Message> &list = versions.at(v);
            const QList<Message> &model = models.at(v);
            QCOMPARE(list.toList(), model);
            // Every key of the version, and a few from anywhere.
            QStringList probes;
            for (const Message &m : model)
                probes.append(m.id);
            for (int probe = 0; probe < 5; ++probe)
                probes.append(QString::number(random.bounded(nextId + 1)));
            for (const QString &id : std::as_const(probes)) {
                const auto first = std::find_if(model.begin(), model.end(),
                                                [&](const Message &m) { return m.id == id; });
                QCOMPARE(list.indexOf(id), first == model.end() ? -1 : first - model.begin());
            }
        }
    }

    void listenersSeeNextAndPrevious()
    {
        MessageStore store;
        QList<std::pair<qsizetype, qsizetype>> seen;
        Subscription sub = store.subscribe([&](const MessageState &next, const MessageState &prev) {
            seen.append({next.messages.value(QStringLiteral("c1")).size(),
                         prev.messages.value(QStringLiteral("c1")).size()});
        });
        store.appendMessage(message(QStringLiteral("1")));
        store.appendMessage(message(QStringLiteral("2")));
        store.appendMessage(message(QStringLiteral("2"))); // already there: nobody is told
        store.setLoading(QStringLiteral("c1"), false);     // absent counts as false
        QCOMPARE(seen, (QList<std::pair<qsizetype, qsizetype>>{{1, 0}, {2, 1}}));

        sub.reset();
        store.appendMessage(message(QStringLiteral("3")));
        QCOMPARE(seen.size(), 2);
    }

    void listenerMayActAndUnsubscribeOthers()
    {
        MessageStore store;
        Subscription second;
        QStringList calls;
        Subscription first = store.subscribe([&](const MessageState &next, const MessageState &) {
            calls.append(QStringLiteral("first:%1").arg(next.jumpLoading));
            second.reset();
            if (next.jumpLoading)
                store.setJumpLoading(false);
        });
        second = store.subscribe([&](const MessageState &, const MessageState &) {
            calls.append(QStringLiteral("second"));
        });
        store.setJumpLoading(true);
        QCOMPARE(calls, (strings({"first:1", "first:0"})));
        QCOMPARE(store.state().jumpLoading, false);
    }

    void sliceSignalsOnlyItsChanges()
    {
        MessageStore store;
        QObject owner;
        StoreSlice *slice = StoreSlice::observe(
            store, [](const MessageState &s) { return s.highlightedMessageId; }, &owner);
        QSignalSpy spy(slice, &StoreSlice::changed);
        store.appendMessage(message(QStringLiteral("1")));
        QCOMPARE(spy.count(), 0);
        store.setHighlightedMessageId(QStringLiteral("1"));
        QCOMPARE(spy.count(), 1);
        store.setHighlightedMessageId(QStringLiteral("1"));
        QCOMPARE(spy.count(), 1);
        delete slice; // unsubscribes
        store.setHighlightedMessageId(std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestStoreCore)
#include "tst_store_core.moc"
