// What a timeline row does to its message, on a signed-in demo instance against the service
// in-process, with another member acting over REST: reactions coming through the hub and
// toggled from a pill, the picker and the details dialog; the action bar's pin showing in the
// pins panel; editing in place; a member without the right to manage messages, whose forced
// calls the service refuses; the search with an author filter paged to its end and a result
// that jumps. Leaves screenshots in the build tree (message_actions_*.png).

#include "messaging/channel/ChannelViewModel.h"
#include "shell/app/InterfaceModules.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/QmlWarnings.h"
#include "tests/shell/support/Settled.h"

#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <optional>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

class TestMessageActionsQml : public QObject
{
    Q_OBJECT

private:
    std::optional<QmlWarnings> m_warnings;

    static bool shoot(QQuickWindow &window, const QString &name)
    {
        return saveSettled(window, QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/message_actions_%1.png").arg(name));
    }

    static QString post(LiveMain &f, const QString &user, const QString &channelId,
                        const QString &content)
    {
        return f
            .callAs(user, "POST", u"/channels/%1/messages"_s.arg(channelId),
                    QJsonObject{{u"content"_s, content}})
            .object()
            .value(u"id"_s)
            .toString();
    }

    // Clicks the middle of an item once its layout settled: the list may still put its end
    // back in view after a row grew.
    static void click(QQuickWindow &window, QQuickItem *item)
    {
        QVERIFY(item);
        QPointF seen(-1, -1);
        QTRY_VERIFY(QQuickTest::qWaitForPolish(&window) &&
                    std::exchange(seen, item->mapToScene({0, 0})) == item->mapToScene({0, 0}));
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    }

    // Scrolls the flickable around `item` (a panel's body) until the item is in view.
    static void scrollIntoView(QQuickItem *item)
    {
        QQuickItem *flick = item->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        if (!flick)
            return;
        const qreal top = item->mapToItem(flick, QPointF(0, 0)).y();
        const qreal maximum =
            std::max(0.0, flick->property("contentHeight").toReal() - flick->height());
        const qreal wanted =
            flick->property("contentY").toReal() + top - (flick->height() - item->height()) / 2;
        flick->setProperty("contentY", std::clamp(wanted, 0.0, maximum));
    }

    // Whether the item shows whole inside the timeline's viewport (the list clips the rest).
    static bool inTimeline(QQuickItem *view, QQuickItem *item)
    {
        QQuickItem *list = findItem(view, u"timeline"_s);
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return shown.contains(at);
    }

    // Puts the pointer over a message's row; its action bar shows.
    static QQuickItem *hoverRow(QQuickWindow &window, QQuickItem *view, const QString &messageId)
    {
        QQuickItem *row = nullptr;
        if (!QTest::qWaitFor([&] {
                return (row = findItem(view, u"messageRow_"_s + messageId)) &&
                       inTimeline(view, row);
            }))
            return nullptr;
        if (!QQuickTest::qWaitForPolish(&window))
            return nullptr;
        QTest::mouseMove(&window, row->mapToScene({row->width() / 2, row->height() - 6}).toPoint());
        QQuickItem *bar = nullptr;
        return QTest::qWaitFor([&] { return (bar = findItem(row, u"messageActionBar"_s)); })
                   ? bar
                   : nullptr;
    }

    static int pillCount(messaging::TimelineModel &rows, const QString &messageId,
                         const QString &key)
    {
        const QVariantList pills = rows.index(rows.rowOf(messageId), 0)
                                       .data(messaging::TimelineModel::ReactionsRole)
                                       .toList();
        for (const QVariant &pill : pills) {
            if (pill.toMap().value(u"key"_s).toString() == key)
                return pill.toMap().value(u"count"_s).toInt();
        }
        return 0;
    }

    static QJsonObject messageAs(LiveMain &f, const QString &user, const QString &channelId,
                                 const QString &messageId)
    {
        for (const QJsonValue &message :
             f.callAs(user, "GET", u"/channels/%1/messages"_s.arg(channelId))
                 .object()
                 .value(u"messages"_s)
                 .toArray()) {
            if (message.toObject().value(u"id"_s).toString() == messageId)
                return message.toObject();
        }
        return {};
    }

private slots:
    void initTestCase() { m_warnings.emplace(); }
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void reactsPinsAndEdits()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString general = f.service.channelId(u"general"_s);
        QVERIFY(f.signIn(u"ada"_s));
        messaging::ChannelViewModel &model = *f.context.channelView();
        messaging::TimelineModel &rows = *model.timeline();
        ShownChannelView shown;
        QVERIFY2(shown.show(f.context, QSize(960, 700)), qPrintable(shown.error));
        QQuickWindow &window = shown.window;
        QQuickItem *view = shown.view;
        QQuickItem *root = window.contentItem();
        QVERIFY(finishes(f.main.start(), 30000));
        QTRY_COMPARE(model.channelId(), general);
        QTRY_COMPARE(f.stores.realtime.state().status, u"connected"_s);
        QTRY_VERIFY(model.canReact() && model.canManageMessages() && model.canManageReactions());

        // bora reacts; ada's timeline shows the count through the hub.
        const QString bora = post(f, u"bora"_s, general, u"Ship it on Friday?"_s);
        QTRY_VERIFY(rows.rowOf(bora) >= 0);
        QCOMPARE(f.callAs(u"bora"_s, "PUT",
                          u"/channels/%1/messages/%2/reactions/me"_s.arg(general, bora),
                          QJsonObject{{u"unicodeEmoji"_s, u"👍"_s}})
                     .status,
                 200);
        QTRY_COMPARE(pillCount(rows, bora, u"👍"_s), 1);
        QQuickItem *pill = nullptr;
        QTRY_VERIFY((pill = findItem(view, u"reactionPill_👍"_s)));
        QTRY_COMPARE(findItem(pill, u"reactionCount"_s)->property("text").toString(), u"1"_s);

        // ada presses the pill: two, hers among them, on the service too.
        QTRY_VERIFY(inTimeline(view, pill));
        click(window, pill);
        QTRY_COMPARE(pillCount(rows, bora, u"👍"_s), 2);
        QTRY_COMPARE(messageAs(f, u"bora"_s, general, bora)
                         .value(u"reactions"_s)
                         .toArray()
                         .first()
                         .toObject()
                         .value(u"count"_s)
                         .toInt(),
                     2);

        // The bar of someone else's message: no edit or delete.
        QQuickItem *bar = hoverRow(window, view, bora);
        QVERIFY(bar);
        QVERIFY(findItem(bar, u"actionReply"_s)->isVisible());
        QVERIFY(findItem(bar, u"actionPin"_s)->isVisible());
        QVERIFY(findItem(bar, u"actionReport"_s)->isVisible());
        QVERIFY(!findItem(bar, u"actionEdit"_s)->isVisible());
        QVERIFY(!findItem(bar, u"actionDelete"_s)->isVisible());
        QVERIFY(shoot(window, u"action_bar"_s));

        // The picker from the bar, used with the keyboard: two to the right, then Enter.
        click(window, findItem(bar, u"actionReact"_s));
        QQuickItem *picker = nullptr;
        QTRY_VERIFY((picker = findItem(root, u"unicodeEmojiGrid"_s)) && picker->isVisible() &&
                    picker->hasActiveFocus());
        QVERIFY(shoot(window, u"emoji_picker"_s));
        QTest::keyClick(&window, Qt::Key_Right);
        QTest::keyClick(&window, Qt::Key_Right);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(pillCount(rows, bora, u"😂"_s), 1);
        QTRY_VERIFY(!picker->isVisible());

        // Who reacted with 👍: both, ada marked; as owner she may clear them all.
        click(window, findItem(view, u"reactionDetails_👍"_s));
        QTRY_VERIFY(findItem(root, u"reactionPerson_bora"_s) &&
                    findItem(root, u"reactionPerson_ada"_s));
        // The dialog opens with an animation and learns the rights as the members load.
        QTRY_VERIFY(findItem(root, u"reactionRemoveUser_bora"_s)->isVisible());
        QTRY_VERIFY(findItem(root, u"reactionClearAll"_s)->isVisible());
        QVERIFY(shoot(window, u"reaction_details"_s));
        // Taking bora's away leaves ada's.
        click(window, findItem(root, u"reactionRemoveUser_bora"_s));
        QTRY_COMPARE(pillCount(rows, bora, u"👍"_s), 1);
        QTRY_VERIFY(!findItem(root, u"reactionPerson_bora"_s));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!model.reactionDetails()->opened());

        // Pinned from the bar: the badge, and the entry in the pins panel.
        bar = hoverRow(window, view, bora);
        QVERIFY(bar);
        click(window, findItem(bar, u"actionPin"_s));
        QTRY_VERIFY(
            rows.index(rows.rowOf(bora), 0).data(messaging::TimelineModel::PinnedRole).toBool());
        QTRY_VERIFY(!f.stores.toast.state().toasts.isEmpty() &&
                    f.stores.toast.state().toasts.last().message == u"Message pinned"_s);
        click(window, findItem(view, u"channelPinsToggle"_s));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = findItem(view, u"pinEntry_"_s + bora)));
        QVERIFY(!textsContaining(entry, u"Ship it on Friday?"_s).isEmpty());
        QVERIFY(shoot(window, u"pins_panel"_s));
        // Unpinned from the bar while the panel shows: the panel loads the pins again.
        const qsizetype pinLoads = f.service.requestsTo(u"/api/channels/%1/pins"_s.arg(general));
        bar = hoverRow(window, view, bora);
        QVERIFY(bar);
        click(window, findItem(bar, u"actionPin"_s));
        QTRY_VERIFY(!textsContaining(view, u"There are no pinned messages in this channel yet."_s)
                         .isEmpty());
        QVERIFY(!findItem(view, u"pinEntry_"_s + bora));
        QCOMPARE(f.service.requestsTo(u"/api/channels/%1/pins"_s.arg(general)), pinLoads + 1);
        click(window, findItem(view, u"pinsPanelClose"_s));
        QTRY_VERIFY(!model.pins()->isOpen());

        // As the owner, ada's menu on bora offers the moderation the member list will bring.
        QQuickItem *boraRow = findItem(view, u"messageRow_"_s + bora);
        QVERIFY(boraRow && findItem(boraRow, u"authorAvatar"_s));
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        QTest::mouseClick(&window, Qt::RightButton, {},
                          findItem(boraRow, u"authorAvatar"_s)->mapToScene({20, 20}).toPoint());
        QQuickItem *kick = nullptr;
        QTRY_VERIFY((kick = findItem(root, u"authorMenu_kick"_s)) && kick->isVisible());
        QVERIFY(!kick->isEnabled());
        QVERIFY(findItem(root, u"authorMenu_message"_s)->isEnabled());
        QVERIFY(findItem(root, u"authorMenu_block"_s)->isEnabled());
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!kick->isVisible());
        // A plain press on the author asks for bora's member pop-out beside the avatar.
        click(window, findItem(boraRow, u"authorAvatar"_s));
        QTRY_VERIFY(f.stores.popout.popout().has_value());
        QCOMPARE(f.stores.popout.popout()->userId, f.service.userId(u"bora"_s));
        QCOMPARE(f.stores.popout.popout()->serverId, model.serverId());
        QCOMPARE(f.stores.popout.popout()->source, u"message-author"_s);
        QCOMPARE(f.stores.popout.popout()->anchorRect.top,
                 findItem(boraRow, u"authorAvatar"_s)->mapToScene({0, 0}).y());
        f.stores.popout.closePopout();

        // bora edits his message: ada sees it edited.
        QCOMPARE(f.callAs(u"bora"_s, "PATCH", u"/channels/%1/messages/%2"_s.arg(general, bora),
                          QJsonObject{{u"content"_s, u"Ship it on Monday?"_s}})
                     .status,
                 200);
        QTRY_VERIFY(
            rows.index(rows.rowOf(bora), 0).data(messaging::TimelineModel::EditedRole).toBool());
        QTRY_VERIFY(!textsContaining(view, u"Ship it on Monday?"_s).isEmpty());
        QVERIFY(!textsContaining(view, u"(Edited)"_s).isEmpty());

        // ada edits her own in place: Escape cancels, Enter saves; bora reads the new text.
        const QString mine = post(f, u"ada"_s, general, u"Draft notes"_s);
        QTRY_VERIFY(rows.rowOf(mine) >= 0);
        bar = hoverRow(window, view, mine);
        QVERIFY(bar);
        QVERIFY(findItem(bar, u"actionEdit"_s)->isVisible());
        QVERIFY(!findItem(bar, u"actionReport"_s)->isVisible());
        click(window, findItem(bar, u"actionEdit"_s));
        QQuickItem *editor = nullptr;
        QTRY_VERIFY((editor = findItem(view, u"messageEditorText"_s)) && editor->hasActiveFocus());
        QCOMPARE(editor->property("text").toString(), u"Draft notes"_s);
        typeText(window, u" v2"_s);
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(view, u"messageEditorText"_s));
        QCOMPARE(messageAs(f, u"bora"_s, general, mine).value(u"content"_s).toString(),
                 u"Draft notes"_s);
        bar = hoverRow(window, view, mine);
        click(window, findItem(bar, u"actionEdit"_s));
        QTRY_VERIFY((editor = findItem(view, u"messageEditorText"_s)) && editor->hasActiveFocus());
        typeText(window, u" final"_s);
        QVERIFY(shoot(window, u"editing"_s));
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_VERIFY(!findItem(view, u"messageEditorText"_s));
        QTRY_COMPARE(messageAs(f, u"bora"_s, general, mine).value(u"content"_s).toString(),
                     u"Draft notes final"_s);
        QVERIFY(!messageAs(f, u"bora"_s, general, mine).value(u"editedAt"_s).isNull());
    }

    // cem holds no ManageMessages: no pin or delete on ada's message, and the calls forced
    // past the view are refused by the service, which leaves the message as it was.
    void memberWithoutTheRight()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString general = f.service.channelId(u"general"_s);
        const QString adas = post(f, u"ada"_s, general, u"Rules of the channel"_s);
        QVERIFY(f.signIn(u"cem"_s));
        messaging::ChannelViewModel &model = *f.context.channelView();
        messaging::TimelineModel &rows = *model.timeline();
        ShownChannelView shown;
        QVERIFY2(shown.show(f.context, QSize(900, 600)), qPrintable(shown.error));
        QQuickWindow &window = shown.window;
        QQuickItem *view = shown.view;
        QVERIFY(finishes(f.main.start(), 30000));
        QTRY_COMPARE(model.channelId(), general);
        QTRY_VERIFY(rows.rowOf(adas) >= 0);
        QVERIFY(model.canReact());
        QVERIFY(!model.canManageMessages());

        // The channel opens at the unread line; the message is the newest.
        QMetaObject::invokeMethod(findItem(view, u"timeline"_s), "positionViewAtEnd");
        QQuickItem *bar = hoverRow(window, view, adas);
        QVERIFY(bar);
        QVERIFY(!findItem(bar, u"actionDelete"_s)->isVisible());
        QVERIFY(!findItem(bar, u"actionPin"_s)->isVisible());
        QVERIFY(!findItem(bar, u"actionEdit"_s)->isVisible());
        QVERIFY(findItem(bar, u"actionReport"_s)->isVisible());

        // Forced: the delete and the edit go to the service, which refuses both.
        const auto refusedDelete = f.context.catalogue().messageApi.deleteMessage(general, adas);
        QVERIFY(finishes(refusedDelete));
        QCOMPARE(refusedDelete.result().error().status, 403);
        const qsizetype deletes =
            f.service.requestsTo(u"/api/channels/%1/messages/%2"_s.arg(general, adas));
        model.actions()->deleteMessage(adas);
        QTRY_COMPARE(f.service.requestsTo(u"/api/channels/%1/messages/%2"_s.arg(general, adas)),
                     deletes + 1);
        QSignalSpy edits(model.actions(), &messaging::MessageActions::editFinished);
        model.actions()->edit(adas, u"mine now"_s);
        QVERIFY(edits.wait());
        QCOMPARE(edits.first().at(1).toBool(), false);
        const QList<Toast> toasts = f.stores.toast.state().toasts;
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last().type, u"error"_s);
        QVERIFY(rows.rowOf(adas) >= 0);
        QVERIFY(
            !rows.index(rows.rowOf(adas), 0).data(messaging::TimelineModel::DeletedRole).toBool());
        QCOMPARE(messageAs(f, u"ada"_s, general, adas).value(u"content"_s).toString(),
                 u"Rules of the channel"_s);
        QVERIFY(!messageAs(f, u"ada"_s, general, adas).value(u"isDeleted"_s).toBool());

        // Reported once, then told it already was.
        click(window, findItem(bar, u"actionReport"_s));
        QQuickItem *reason = nullptr;
        QTRY_VERIFY((reason = findItem(window.contentItem(), u"reportReason"_s)) &&
                    reason->hasActiveFocus());
        typeText(window, u"off topic"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        const auto lastToast = [&] {
            const QList<Toast> shown = f.stores.toast.state().toasts;
            return shown.isEmpty() ? QString() : shown.last().message;
        };
        QTRY_COMPARE(lastToast(), u"Message reported"_s);
        model.actions()->report(adas, QString());
        QTRY_COMPARE(lastToast(), u"You already reported this message"_s);

        // The author's menu: for ada, a message and a block but no moderation; for cem's own
        // message, with nothing to moderate and nobody to invite, no menu at all.
        const QString own = post(f, u"cem"_s, general, u"My own note"_s);
        QTRY_VERIFY(rows.rowOf(own) >= 0);
        QMetaObject::invokeMethod(findItem(view, u"timeline"_s), "positionViewAtEnd");
        auto rightClick = [&](const QString &messageId) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = findItem(view, u"messageRow_"_s + messageId)) &&
                        inTimeline(view, row));
            QQuickItem *avatar = findItem(row, u"authorAvatar"_s);
            QVERIFY(avatar);
            QVERIFY(QQuickTest::qWaitForPolish(&window));
            QTest::mouseClick(&window, Qt::RightButton, {}, avatar->mapToScene({20, 20}).toPoint());
        };
        rightClick(own);
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        QVERIFY(model.authorMenu()->entries().isEmpty());
        QVERIFY(!findItem(window.contentItem(), u"authorMenu_message"_s));
        rightClick(adas);
        QQuickItem *message = nullptr;
        QTRY_VERIFY((message = findItem(window.contentItem(), u"authorMenu_message"_s)) &&
                    message->isVisible());
        QStringList actions;
        for (const QVariant &entry : model.authorMenu()->entries())
            actions.append(entry.toMap().value(u"action"_s).toString());
        QCOMPARE(actions, (QStringList{u"message"_s, u"block"_s}));
        QCOMPARE(model.authorMenu()->title(), u"Ada Quill"_s);
        click(window, message);
        QTRY_COMPARE(f.stores.workspace.state().activeWorkspace, u"friends"_s);
        QTRY_VERIFY(!message->isVisible());
    }

    // Twenty-eight of bora's notes among ada's: the filter leaves his, the second page ends
    // them, and the oldest one jumps into view, highlighted.
    void searchesOneAuthorAndJumps()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString general = f.service.channelId(u"general"_s);
        QStringList boras;
        for (int i = 0; i < 28; ++i) {
            boras.prepend(post(f, u"bora"_s, general, u"Release note %1"_s.arg(i + 1)));
            post(f, u"ada"_s, general, u"Release note reply %1"_s.arg(i + 1));
        }
        for (int i = 0; i < 60; ++i)
            post(f, u"cem"_s, general, u"Filler %1"_s.arg(i + 1));
        QVERIFY(f.signIn(u"ada"_s));
        messaging::ChannelViewModel &model = *f.context.channelView();
        messaging::TimelineModel &rows = *model.timeline();
        messaging::SearchPanelModel &search = *model.search();
        ShownChannelView shown;
        QVERIFY2(shown.show(f.context, QSize(960, 700)), qPrintable(shown.error));
        QQuickWindow &window = shown.window;
        QQuickItem *view = shown.view;
        QVERIFY(finishes(f.main.start(), 30000));
        QTRY_COMPARE(model.channelId(), general);
        QTRY_VERIFY(rows.count() > 0);
        QVERIFY(rows.rowOf(boras.last()) < 0); // the oldest note is not loaded

        // Typed into the header's field: two letters ask nothing, three do.
        QQuickItem *field = findItem(view, u"channelSearch"_s);
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        const qsizetype before =
            f.service.requestsTo(u"/api/channels/%1/messages/search"_s.arg(general));
        typeText(window, u"re"_s);
        QTRY_VERIFY(findItem(view, u"searchPanel"_s)->isVisible());
        QVERIFY(!search.active());
        typeText(window, u"lease"_s);
        QTRY_VERIFY(search.active() && !search.loading());
        QCOMPARE(f.service.requestsTo(u"/api/channels/%1/messages/search"_s.arg(general)),
                 before + 5);
        QTRY_VERIFY(search.entries().size() == 25 && search.hasMore());

        // bora's alone, page by page to the end.
        QTRY_VERIFY(search.authors().size() >= 4);
        search.setAuthorId(f.service.userId(u"bora"_s));
        QTRY_VERIFY(!search.loading() && search.entries().size() == 25);
        QVERIFY(search.hasMore());
        QVERIFY(shoot(window, u"search_panel"_s));
        scrollIntoView(findItem(view, u"searchLoadMore"_s));
        click(window, findItem(view, u"searchLoadMore"_s));
        QTRY_VERIFY(!search.loadingMore() && !search.hasMore());
        QStringList found;
        for (const QVariant &entry : search.entries())
            found.append(entry.toMap().value(u"messageId"_s).toString());
        QCOMPARE(found, boras);
        QVERIFY(!findItem(view, u"searchLoadMore"_s)->isVisible());

        // The oldest result jumps: its context comes, highlighted; the search is emptied.
        QQuickItem *oldest = nullptr;
        QTRY_VERIFY((oldest = findItem(view, u"searchEntry_"_s + boras.last())));
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        scrollIntoView(oldest);
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        click(window, oldest);
        QTRY_VERIFY(rows.rowOf(boras.last()) >= 0);
        QTRY_COMPARE(rows.highlightedRow(), rows.rowOf(boras.last()));
        QCOMPARE(search.query(), QString());
        QVERIFY(!findItem(view, u"searchPanel"_s)->isVisible());
        QTRY_VERIFY(findItem(view, u"messageRow_"_s + boras.last()));
    }
};

QTEST_MAIN(TestMessageActionsQml)
#include "tst_message_actions_qml.moc"
