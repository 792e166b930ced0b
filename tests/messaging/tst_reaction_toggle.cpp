// A reaction toggled from the timeline shows at once, before the service answers; the answer
// keeps it, a refusal puts the list back as it was and says why. Against the service
// in-process, with the answers held back so the list in between can be seen.

#include "messaging/channel/ChannelViewModel.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/ShownToasts.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

// Each row starts an in-process service, seeds one message with reactions, signs ada in and
// toggles a reaction through the channel's view model. The service holds its answer back, so
// shownReactions() can read ada's store once before the answer and again after it is released. The
// row's two expected lists describe those two moments, and its refused flag decides whether an
// error toast must appear. The order is fixed: seed, sign in, wait for the timeline, hold answers,
// press, release.
class TestReactionToggle : public QObject
{
    Q_OBJECT

private:
    // "key:count:mine" per reaction of the message in ada's store.
    static QStringList shownReactions(LiveMain &f, const QString &channelId,
                                      const QString &messageId)
    {
        QStringList shown;
        const Message *message = f.stores.message.state().messages.value(channelId).find(messageId);
        // A missing message gives a marker entry, so it cannot pass for a message without
        // reactions, which gives an empty list.
        if (!message)
            return {u"(no message)"_s};
        for (const MessageReaction &reaction : message->reactions)
            shown.append(u"%1:%2:%3"_s.arg(reaction.key)
                             .arg(reaction.count)
                             .arg(reaction.reactedByCurrentUser ? 1 : 0));
        return shown;
    }

private slots:
    void showsAtOnceAndPutsBackOnRefusal_data()
    {
        QTest::addColumn<QStringList>("thumbsUpFrom"); // who reacted with 👍 before
        QTest::addColumn<QString>("unicodeEmoji");     // ada's press: an emoji...
        QTest::addColumn<QString>("customEmojiId");    // ...or a custom one
        QTest::addColumn<QStringList>("meanwhile");    // shown while the answer is on its way
        QTest::addColumn<QStringList>("after");        // shown once it came
        QTest::addColumn<bool>("refused");

        const QString thumbs = u"👍"_s;
        const QString missing = u"00000000-0000-0000-0000-000000000000"_s;
        QTest::newRow("adds a new emoji")
            << QStringList{} << thumbs << QString() << QStringList{u"👍:1:1"_s}
            << QStringList{u"👍:1:1"_s} << false;
        // Bora's reaction alone reads "👍:1:0"; ada's press raises the count and sets her flag,
        // giving "👍:2:1".
        QTest::newRow("adds beside another's")
            << QStringList{u"bora"_s} << thumbs << QString() << QStringList{u"👍:2:1"_s}
            << QStringList{u"👍:2:1"_s} << false;
        // At a count of zero the entry disappears; it does not stay as "👍:0:0".
        QTest::newRow("takes the last one away") << QStringList{u"ada"_s} << thumbs << QString()
                                                 << QStringList{} << QStringList{} << false;
        QTest::newRow("takes one of two away")
            << QStringList{u"ada"_s, u"bora"_s} << thumbs << QString() << QStringList{u"👍:1:0"_s}
            << QStringList{u"👍:1:0"_s} << false;
        // The lists are compared in order, so the new key must come after the one already there,
        // and the refusal must leave that earlier entry untouched.
        QTest::newRow("refused new emoji is taken back")
            << QStringList{u"bora"_s} << QString() << missing
            << QStringList{u"👍:1:0"_s, missing + u":1:1"_s} << QStringList{u"👍:1:0"_s} << true;
        // Ada's own thumbs up has to keep both its count and her flag when the other reaction is
        // withdrawn.
        QTest::newRow("refused beside one's own is taken back")
            << QStringList{u"ada"_s} << QString() << missing
            << QStringList{u"👍:1:1"_s, missing + u":1:1"_s} << QStringList{u"👍:1:1"_s} << true;
    }

    void showsAtOnceAndPutsBackOnRefusal()
    {
        QFETCH(QStringList, thumbsUpFrom);
        QFETCH(QString, unicodeEmoji);
        QFETCH(QString, customEmojiId);
        QFETCH(QStringList, meanwhile);
        QFETCH(QStringList, after);
        QFETCH(bool, refused);

        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString general = f.service.channelId(u"general"_s);
        const QString messageId =
            f.callAs(u"bora"_s, "POST", u"/channels/%1/messages"_s.arg(general),
                     QJsonObject{{u"content"_s, u"React to this"_s}})
                .object()
                .value(u"id"_s)
                .toString();
        // Seeded before ada signs in, so these reactions are part of what her client loads. A
        // status other than 200 ends the test here.
        for (const QString &user : thumbsUpFrom)
            QCOMPARE(f.callAs(user, "PUT",
                              u"/channels/%1/messages/%2/reactions/me"_s.arg(general, messageId),
                              QJsonObject{{u"unicodeEmoji"_s, u"👍"_s}})
                         .status,
                     200);
        QVERIFY(f.startAs(u"ada"_s));
        messaging::ChannelViewModel &model = *f.context.channelView();
        model.setShown(true);
        // The press has to wait until the channel is open, the message has a row and the realtime
        // connection is up; earlier there might be no message in the store to react to.
        QTRY_COMPARE(model.channelId(), general);
        QTRY_VERIFY(model.timeline()->rowOf(messageId) >= 0);
        QTRY_COMPARE(f.stores.realtime.state().status, u"connected"_s);
        const QStringList before = shownReactions(f, general, messageId);
        // Reactions by both users share one key, so two people still give one entry.
        QCOMPARE(before.size(), thumbsUpFrom.isEmpty() ? 0 : 1);

        const QString path = u"/api/channels/%1/messages/%2/reactions/me"_s.arg(general, messageId);
        // Must come before the press, or the answer could arrive before the list in between is
        // read.
        f.service.holdAnswers(path);
        // A baseline, so requests already made to this path do not count towards the press.
        const qsizetype asked = f.service.requestsTo(path);
        ShownToasts toasts(f.stores.toast);
        model.actions()->toggleReaction(messageId, unicodeEmoji, customEmojiId);
        // A plain comparison, not a waiting one: the event loop does not run between the press and
        // this line, so only a change made inside toggleReaction() itself can pass.
        QCOMPARE(shownReactions(f, general, messageId), meanwhile);
        // A second press while the first is on its way sends nothing.
        model.actions()->toggleReaction(messageId, unicodeEmoji, customEmojiId);
        // Waits for the request to reach the service; the total checked next then covers both
        // presses.
        QTRY_COMPARE(f.service.heldAnswers(), 1);
        QCOMPARE(f.service.requestsTo(path), asked + 1);
        f.service.releaseHeldAnswers();
        // The answer travels through the event loop, so from here the checks have to wait.
        QTRY_COMPARE(shownReactions(f, general, messageId), after);
        if (refused) {
            QTRY_COMPARE(toasts.shown().size(), 1);
            QCOMPARE(toasts.shown().first().type, u"error"_s);
        } else {
            QVERIFY(toasts.shown().isEmpty());
        }
        // What the service holds agrees, for ada and through the hub.
        const QJsonArray stored =
            f.callAs(u"bora"_s, "GET", u"/channels/%1/messages"_s.arg(general))
                .object()
                .value(u"messages"_s)
                .toArray()
                .last()
                .toObject()
                .value(u"reactions"_s)
                .toArray();
        // This list was asked for as bora, whose own flags differ from ada's, so only the number
        // of entries is compared.
        QCOMPARE(stored.size(), after.size());
    }
};

QTEST_MAIN(TestReactionToggle)
#include "tst_reaction_toggle.moc"
