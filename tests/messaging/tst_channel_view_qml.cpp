// The channel view itself, on a signed-in demo instance against the service in-process: the
// newest page on open, older pages up to the channel's first message with the rows on screen
// held still, messages from others at the bottom, the unread count while scrolled up, a jump
// with its highlight, and the read state on the service. Leaves screenshots in the build tree
// (channel_view_*.png) for a person to look at.

#include "messaging/channel/ChannelViewModel.h"
#include "messaging/links/LinkOpenModel.h"
#include "shell/app/InterfaceModules.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/QmlWarnings.h"
#include "tests/shell/support/Settled.h"
#include "tests/shell/support/ViewLocale.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>
#include <optional>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

class TestChannelViewQml : public QObject
{
    Q_OBJECT

private:
    std::optional<QmlWarnings> m_warnings;

    static bool shoot(QQuickWindow &window, const QString &name)
    {
        return saveSettled(window, QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/channel_view_%1.png").arg(name));
    }

    // bora's token, and the messages bora posts with it.
    struct Poster
    {
        LiveMain &f;
        QString channelId;
        QString token;

        QJsonObject post(const QJsonObject &body)
        {
            return f.call("POST", u"/channels/%1/messages"_s.arg(channelId), body, token).object();
        }
        QString post(const QString &content)
        {
            return post(QJsonObject{{u"content"_s, content}}).value(u"id"_s).toString();
        }
    };

    static QString tokenOf(LiveMain &f, const QString &user)
    {
        return f
            .call("POST", u"/auth/login"_s,
                  QJsonObject{{u"identifier"_s, user}, {u"password"_s, user + u"-demo-pass"_s}})
            .object()
            .value(u"accessToken"_s)
            .toString();
    }

    static QString serviceReadMark(LiveMain &f, const QString &channelId)
    {
        return f.callAs(u"ada"_s, "GET", u"/channels/%1/read-state"_s.arg(channelId))
            .object()
            .value(u"lastReadMessageId"_s)
            .toString();
    }

private slots:
    void initTestCase() { m_warnings.emplace(); }
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void readsABusyChannel()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString general = f.service.channelId(u"general"_s);
        QVERIFY(!general.isEmpty());

        // A busy channel: 120 messages by bora, in groups, one with a link, one with a preview,
        // one replying.
        Poster bora{f, general, tokenOf(f, u"bora"_s)};
        QVERIFY(!bora.token.isEmpty());
        QStringList posted;
        for (int i = 0; i < 120; ++i)
            posted.append(bora.post(u"Message %1 of a busy afternoon"_s.arg(i + 1)));
        QVERIFY(!posted.contains(QString()));
        posted.append(bora.post(u"Notes are at https://www.example.com/notes_(draft)."_s));
        posted.append(
            bora.post(QJsonObject{{u"content"_s, u"The plan: https://example.com/plan"_s},
                                  {u"replyToMessageId"_s, posted.at(100)},
                                  {u"linkPreview"_s,
                                   QJsonObject{{u"url"_s, u"https://example.com/plan"_s},
                                               {u"siteName"_s, u"Example"_s},
                                               {u"title"_s, u"The <b>plan</b>"_s},
                                               {u"description"_s, u"Who does what, and when."_s},
                                               {u"imageUrl"_s, u"https://example.com/p.png"_s}}}})
                .value(u"id"_s)
                .toString());
        QVERIFY(!posted.last().isEmpty());

        QVERIFY(f.signIn(u"ada"_s));
        messaging::ChannelViewModel &model = *f.context.channelView();
        messaging::TimelineModel &rows = *model.timeline();

        ShownChannelView shown;
        QVERIFY2(shown.show(f.context, QSize(900, 640)), qPrintable(shown.error));
        QQuickItem *view = shown.view;
        QQuickWindow &window = shown.window;
        QVERIFY(finishes(f.main.start(), 30000));

        // Open: the newest page, grouped, at the bottom, and the hub group joined.
        QTRY_COMPARE(model.channelId(), general);
        QTRY_COMPARE(rows.count(), 50);
        QCOMPARE(rows.messageIdAt(49), posted.last());
        QVERIFY(model.hasMore());
        int continuations = 0;
        for (int i = 0; i < rows.count(); ++i)
            continuations +=
                !rows.index(i, 0).data(messaging::TimelineModel::GroupStartRole).toBool();
        QVERIFY(continuations > 40);
        QTRY_VERIFY(
            f.service.hubGroupsOf(f.service.userId(u"ada"_s)).contains(u"channel:"_s + general));
        QTRY_VERIFY(model.atBottom());
        // Reading to the bottom moves the read mark on the service.
        QTRY_COMPARE(serviceReadMark(f, general), posted.last());
        QCOMPARE(f.stores.unread.state().counts.value(general), 0);
        QVERIFY(findItem(view, u"channelName"_s)->property("text").toString() == u"general"_s);
        QVERIFY(!textsContaining(view, u"Notes are at "_s).isEmpty());
        QVERIFY(!textsContaining(view, u"https://www.example.com/notes_(draft)"_s).isEmpty());
        QVERIFY(shoot(window, u"busy"_s));

        // Up to the first message, page by page; the row on screen stays where it was.
        auto *list = qobject_cast<QQuickItem *>(findItem(view, u"timeline"_s));
        QVERIFY(list);
        int pages = 0;
        while (model.hasMore() && pages < 10) {
            const int before = rows.count();
            const QString topId = rows.messageIdAt(0);
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
            QQuickItem *top = nullptr;
            QTRY_VERIFY((top = findItem(view, u"messageRow_"_s + topId)) != nullptr);
            const qreal topY = top->mapToScene({0, 0}).y();
            QTRY_VERIFY(rows.count() > before);
            QTRY_VERIFY(!model.loading());
            // The anchor placed again, and the rows laid out where it put them.
            QTRY_VERIFY(!list->property("restoringAnchor").toBool());
            QVERIFY(QQuickTest::qWaitForPolish(list));
            QQuickItem *same = findItem(view, u"messageRow_"_s + topId);
            QVERIFY2(same, "the row that was on top scrolled away");
            QVERIFY2(
                qAbs(same->mapToScene({0, 0}).y() - topY) < 2.0,
                qPrintable(u"moved from %1 to %2"_s.arg(topY).arg(same->mapToScene({0, 0}).y())));
            ++pages;
        }
        QVERIFY(!model.hasMore());
        // One request per page: nearing the top again while a page is on its way, or with
        // nothing left, asks for nothing.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        // Laid out at the top, the view would have asked for a page by now, and the model
        // marks itself loading as it sends one.
        static_cast<void>(window.grabWindow());
        QVERIFY(!model.loading());
        const auto olderPageRequests = [&] {
            qsizetype n = 0;
            for (const LiveService::Request &request : f.service.requests())
                n += request.path == u"/api/channels/%1/messages"_s.arg(general) &&
                     request.target.contains("before=");
            return n;
        };
        QCOMPARE(olderPageRequests(), qsizetype(pages));
        const QJsonArray oldest =
            f.callAs(u"ada"_s, "GET",
                     u"/channels/%1/messages?limit=1&before=%2"_s.arg(general, rows.messageIdAt(0)))
                .object()
                .value(u"messages"_s)
                .toArray();
        QVERIFY(oldest.isEmpty());
        QVERIFY(rows.count() >= 122);

        // Scrolled up, a message from another user waits below and counts as unread.
        QVERIFY(!model.atBottom());
        const QString whileUp = bora.post(u"Anyone still here?"_s);
        QTRY_COMPARE(rows.messageIdAt(rows.count() - 1), whileUp);
        QTRY_COMPARE(model.unreadCount(), 1);
        QVERIFY(findItem(view, u"jumpToPresent"_s)->isVisible());
        QCOMPARE(serviceReadMark(f, general), posted.last());

        // Back at the bottom: read on the service, and the next message scrolls into view.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(model.atBottom());
        QTRY_COMPARE(serviceReadMark(f, general), whileUp);
        QTRY_COMPARE(model.unreadCount(), 0);
        const QString atBottom = bora.post(u"Yes, reading along."_s);
        QTRY_COMPARE(rows.messageIdAt(rows.count() - 1), atBottom);
        QTRY_VERIFY(model.atBottom());
        QCOMPARE(model.unreadCount(), 0);
        QTRY_COMPARE(serviceReadMark(f, general), atBottom);
        QVERIFY(shoot(window, u"reply_and_preview"_s));

        // A jump from a notification: the context around the message, highlighted for a moment.
        const QString target = posted.at(20);
        f.stores.message.queueJumpTarget(JumpTarget{f.service.serverId(u"Corvane Studio"_s),
                                                    general, target, u"notification"_s});
        QTRY_COMPARE(rows.highlightedRow(), rows.rowOf(target));
        QVERIFY(rows.count() <= 51);
        QVERIFY(model.showJumpToPresent());
        QTRY_VERIFY(findItem(view, u"messageRow_"_s + target) != nullptr);
        QVERIFY(shoot(window, u"jump_highlight"_s));
        QTRY_COMPARE_WITH_TIMEOUT(rows.highlightedRow(), -1, 5000);

        // Back to the present: the newest page again.
        QMetaObject::invokeMethod(&model, "jumpToPresent");
        QTRY_COMPARE(rows.messageIdAt(rows.count() - 1), atBottom);
        QTRY_VERIFY(model.atBottom());

        // A jump whose context cannot be had opens the newest page without a highlight.
        const QString unreachable = posted.at(5);
        f.service.failAnswers(u"/api/channels/%1/messages/%2/context"_s.arg(general, unreachable),
                              1);
        f.stores.message.queueJumpTarget(
            JumpTarget{std::nullopt, general, unreachable, u"notification"_s});
        QTRY_VERIFY(!f.stores.message.state().pendingJumpTarget.has_value());
        QTRY_VERIFY(!model.loading());
        QCOMPARE(rows.messageIdAt(rows.count() - 1), atBottom);
        QCOMPARE(rows.highlightedRow(), -1);
        QVERIFY(!model.showJumpToPresent());
    }

    // The unread divider where the user left off, and a link that asks before it leaves.
    void dividerAndLinks()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString general = f.service.channelId(u"general"_s);
        Poster bora{f, general, tokenOf(f, u"bora"_s)};
        Poster ada{f, general, tokenOf(f, u"ada"_s)};
        for (int i = 0; i < 6; ++i)
            bora.post(u"Earlier note %1"_s.arg(i + 1));
        const QString mine = ada.post(u"I read up to here."_s);
        QVERIFY(!mine.isEmpty());
        const QString firstNew =
            bora.post(u"<b>Not bold</b> and <img src=\"https://example.com/x.png\">"_s);
        bora.post(u"\u202Eevil text https://example.com/\u202Egpj.exe and javascript:alert(1)"_s);
        bora.post(u"Read this: https://www.Example.com/guide?x=1&y=<2>"_s);

        QVERIFY(f.signIn(u"ada"_s));
        messaging::ChannelViewModel &model = *f.context.channelView();
        messaging::TimelineModel &rows = *model.timeline();
        ShownChannelView shown;
        QVERIFY2(shown.show(f.context, QSize(900, 560)), qPrintable(shown.error));
        QQuickItem *view = shown.view;
        QQuickWindow &window = shown.window;
        const int requestsBefore = int(f.service.requests().size());
        QVERIFY(finishes(f.main.start(), 30000));
        QTRY_COMPARE(model.channelId(), general);
        QTRY_VERIFY(rows.rowOf(firstNew) >= 0);

        // The divider above the first message after the user's own; it stays for this visit
        // although reading clears the point on the service.
        QTRY_COMPARE(rows.unreadDividerRow(), rows.rowOf(firstNew));
        QTRY_VERIFY(model.atBottom());
        QTRY_VERIFY(f.stores.unread.state().firstUnreadMessageId.value(general).isEmpty());
        QCOMPARE(rows.unreadDividerRow(), rows.rowOf(firstNew));
        QVERIFY(findItem(view, u"unreadDivider"_s));

        // Markup and overrides are shown as the text they are, and fetch nothing.
        QVERIFY(!textsContaining(view, u"<b>Not bold</b>"_s).isEmpty());
        QVERIFY(!textsContaining(view, u"<img src=\"https://example.com/x.png\">"_s).isEmpty());
        QVERIFY(textsContaining(view, u"\u202E"_s).isEmpty());
        QVERIFY(!textsContaining(view, u"evil text"_s).isEmpty());
        for (const LiveService::Request &request : f.service.requests().mid(requestsBefore))
            QVERIFY2(!request.path.contains(u"x.png"_s), request.target.constData());
        QVERIFY(shoot(window, u"unread_divider"_s));

        // A link asks first, naming its host; the address that leaves is the parsed one.
        QList<QQuickItem *> links = textsContaining(view, u"https://www.Example.com/guide"_s);
        QVERIFY(!links.isEmpty());
        QQuickItem *link = links.first();
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          link->mapToScene({4, link->height() / 2}).toPoint());
        messaging::LinkOpenModel &opener = *f.context.links();
        QTRY_VERIFY(opener.pending());
        QCOMPARE(opener.host(), u"Example.com"_s.toLower());
        QCOMPARE(opener.url(), u"https://www.example.com/guide?x=1&y="_s);
        // The dialog names the host and shows the whole address.
        QTRY_VERIFY(!textsContaining(window.contentItem(), u"You are leaving Corvane"_s).isEmpty());
        QVERIFY(!textsContaining(window.contentItem(), u"https://www.example.com/guide?x=1&y="_s)
                     .isEmpty());
        QVERIFY(shoot(window, u"link_confirmation"_s));
        QVERIFY(f.app.host.callsOf(u"open_external_url"_s).isEmpty());
        opener.confirm(true);
        QTRY_VERIFY(!opener.pending());
        QCOMPARE(f.app.host.callsOf(u"open_external_url"_s).size(), 1);
        QCOMPARE(f.app.host.callsOf(u"open_external_url"_s).first().args.value(u"url"_s).toString(),
                 u"https://www.example.com/guide?x=1&y="_s);
        // Trusted from now on: the next link to that host opens without asking.
        opener.request(u"https://www.example.com/other"_s);
        QCOMPARE(f.app.host.callsOf(u"open_external_url"_s).size(), 2);
        QVERIFY(!opener.pending());
        // Only web addresses get this far.
        opener.request(u"javascript:alert(1)"_s);
        opener.request(u"file:///etc/passwd"_s);
        QVERIFY(!opener.pending());
        QCOMPARE(f.app.host.callsOf(u"open_external_url"_s).size(), 2);

        // A message the hub brings while the channel's newest page is on its way stays, below
        // the page.
        const QString design = f.service.channelId(u"design"_s);
        f.service.holdAnswers(u"/api/channels/%1/messages"_s.arg(design), "GET");
        f.navigator.selectChannel(design);
        QTRY_COMPARE(f.service.heldAnswers(), 1);
        QTRY_VERIFY(
            f.service.hubGroupsOf(f.service.userId(u"ada"_s)).contains(u"channel:"_s + design));
        const QString meanwhile =
            Poster{f, design, bora.token}.post(u"Posted while the page loads"_s);
        QVERIFY(!meanwhile.isEmpty());
        QTRY_VERIFY(f.stores.message.state().messages.value(design).contains(meanwhile));
        f.service.releaseHeldAnswers();
        QTRY_VERIFY(!f.stores.message.state().loading.value(design, true));
        QCOMPARE(model.channelId(), design);
        QVERIFY(rows.count() > 1);
        QCOMPARE(rows.messageIdAt(rows.count() - 1), meanwhile);
    }
};

QTEST_MAIN(TestChannelViewQml)
#include "tst_channel_view_qml.moc"
