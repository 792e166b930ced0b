/*
 * Tests the notification centre from the service through the store and the list model to the QML
 * views. Live holds a local service and two clients: ada writes mentions, and bora's stores feed
 * the model under test. Data enters either from the service, by loading the centre or over the
 * hub, or as hand-made entries put straight into the store, and the model must turn each store
 * change into fitting row signals. Opening an entry and marking all as read go the other way,
 * through the model to the store and the service. Every test creates its own Live and checks its
 * ready flag first.
 */
#include "api/NotificationApi.h"
#include "l10n/LocaleController.h"
#include "realtime/RealtimeService.h"
#include "shell/app/InterfaceModules.h"
#include "shell/notifications/NotificationCentreModel.h"
#include "stores/NotificationStore.h"
#include "stores/ServerStore.h"
#include "tests/shell/support/LiveApp.h"
#include "tests/shell/support/ViewLocale.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

using namespace corvane;
using namespace Qt::StringLiterals;
using CentreRole = shell::NotificationCentreModel::Role;

namespace {

// Runs the event loop until the future finishes, for at most 20 seconds. A false return means
// there is no result yet, so callers test this before result(), which would otherwise block.
template<class T>
bool settles(const QFuture<T> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
}

// Times are counted back from now, so relative texts such as "2 minutes ago" come out the same
// whenever the test runs.
QString isoAgo(int seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs);
}

// A mention made by hand. The age decides its place, as the list runs newest first. No title is
// set, so the headline is made from the type and the actor. The ids s1 and c1 are not in the demo
// data: the place has no name until a test adds that server and channel.
NotificationItem entry(const QString &id, int secondsAgo, bool read = false)
{
    NotificationItem item;
    item.id = id;
    item.type = u"channelTag"_s;
    item.actorDisplayName = u"Ada"_s;
    item.serverId = u"s1"_s;
    item.channelId = u"c1"_s;
    item.createdAt = isoAgo(secondsAgo);
    item.isRead = read;
    return item;
}

// The local service with the demo data and two interface instances: bora, whose notification
// centre is under test, and ada, who mentions bora in the studio's #general.
struct Live
{
    // The order of these members matters: the service must exist before the clients ask for its
    // endpoints, and bora before the references below are bound to her context. Destruction runs
    // the other way, so the service goes last.
    test::LiveService service;
    test::LiveApp ada{service.endpoints()};
    test::LiveApp bora{service.endpoints()};
    QString boraId, channelId;
    // Set at the very end of the constructor. A failed QVERIFY there only leaves the constructor,
    // so the test itself has to look at this flag before going on.
    bool ready = false;

    NotificationStore &notifications = bora.context->stores().notification;
    ServerStore &servers = bora.context->stores().server;
    l10n::LocaleController &locale = bora.context->locale();
    api::NotificationApi &api = bora.context->catalogue().notificationApi;
    // What the model asked to open, in order. It stands in for the navigation the application
    // would do.
    QList<NotificationItem> opened;
    std::unique_ptr<shell::NotificationCentreModel> model;
    // Declared after the model it watches, so it is destroyed first.
    std::unique_ptr<QAbstractItemModelTester> tester;

    Live()
    {
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        QVERIFY(ada.signIn(u"ada"_s));
        QVERIFY(bora.signIn(u"bora"_s));
        boraId = service.userId(u"bora"_s);
        channelId = service.channelId(u"general"_s);
        // Fixed to English, because the tests compare finished texts and must not depend on the
        // machine's language.
        locale.setLocalePreference(u"en"_s);
        QVERIFY(!boraId.isEmpty() && !channelId.isEmpty());
        makeModel();
        ready = true;
    }

    // Replaces the model by a new one over the same stores. The tester refers to the old model, so
    // it is dropped before that model is destroyed.
    void makeModel()
    {
        tester.reset();
        model = std::make_unique<shell::NotificationCentreModel>(
            notifications, servers, api, locale,
            [this](const NotificationItem &item) { opened.append(item); });
        // Checks the model's signals and indexes on every change; in QtTest mode an inconsistency
        // is reported as a test failure.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Ada mentions bora in #general.
    void mention(const QString &text)
    {
        api::OutgoingMessage message;
        message.content = u"<@%1> %2"_s.arg(boraId, text);
        const auto sent = ada.context->catalogue().messageApi.send(channelId, message);
        QVERIFY(settles(sent) && sent.result().ok());
    }

    // Fetches the centre and puts it into bora's store, from where the model picks it up. On a
    // timeout or an error it returns false and leaves the store as it was.
    bool loadCentre()
    {
        const auto center = api.getCenter();
        if (!settles(center) || !center.result().ok())
            return false;
        notifications.applyCenterSnapshot(center.result().value());
        return true;
    }

    // Bora's notifications as the service holds them: id to read state.
    QHash<QString, bool> serviceReadStates()
    {
        QHash<QString, bool> states;
        const auto items = api.getNotifications();
        // A timeout is turned into an error result, so the one ok() check below covers both kinds
        // of failure.
        const auto result =
            settles(items) ? items.result() : api::ApiResult<QList<NotificationItem>>(ApiError{});
        if (result.ok()) {
            for (const NotificationItem &item : result.value())
                states.insert(item.id, item.isRead);
        }
        return states;
    }

    // Reads a role as text. The unread role is a flag, so the tests take it from data()
    // themselves.
    QString value(int row, CentreRole role) const
    {
        return model->data(model->index(row), role).toString();
    }
    QStringList ids() const
    {
        QStringList found;
        for (int row = 0; row < model->rowCount(); ++row)
            found.append(value(row, CentreRole::IdRole));
        return found;
    }
};

// The ids in the store's own order, to be compared with the model's ids().
QStringList storeIds(const NotificationStore &store)
{
    QStringList found;
    for (const NotificationItem &item : store.state().notifications)
        found.append(item.id);
    return found;
}

} // namespace

class TestNotificationCentre : public QObject
{
    Q_OBJECT

private slots:
    void entriesOfTheService();
    void openingMarksReadHereAndAtTheService();
    void hubNotificationsArriveAsRows();
    void markAllAsRead();
    void followsTheStoreRowByRow();
    // Qt Test pairs this with summary() by the _data suffix and runs summary() once for each row
    // it adds.
    void summary_data();
    void summary();
    void namesFollowTheServerStore();
    void languageChangeRetellsTheTexts();
    void viewsLoadWithTheModel();
};

void TestNotificationCentre::entriesOfTheService()
{
    Live live;
    QVERIFY(live.ready);
    live.mention(u"first"_s);
    live.mention(u"second   <b>look</b>"_s);
    // Both mentions are fetched together here. Row 0 is then the second one, since the newest
    // comes first.
    QVERIFY(live.loadCentre());

    QCOMPARE(live.model->rowCount(), 2);
    QCOMPARE(live.model->unreadCount(), 2);
    QCOMPARE(live.model->badgeText(), u"2"_s);
    QCOMPARE(live.model->chip(), u"2 unread"_s);
    QVERIFY(live.model->markAllEnabled());
    QCOMPARE(live.value(0, CentreRole::LetterRole), u"A"_s);
    QCOMPARE(live.value(0, CentreRole::KindLabelRole), u"Mention"_s);
    QCOMPARE(live.value(0, CentreRole::IconKindRole), u"mention"_s);
    QCOMPARE(live.value(0, CentreRole::HeadlineRole), u"Ada Quill mentioned you"_s);
    // The preview is the message as written: the mention mark, the run of spaces and the tags all
    // stay as plain characters.
    QCOMPARE(live.value(0, CentreRole::PreviewRole),
             u"<@%1> second   <b>look</b>"_s.arg(live.boraId));
    QCOMPARE(live.value(0, CentreRole::ContextRole), u"Corvane Studio • #general"_s);
    // The expected text is formatted from the present moment, which matches as long as the message
    // is recent enough to share its wording.
    QCOMPARE(live.value(0, CentreRole::TimeRole),
             live.locale.formatRelativeTime(QDateTime::currentDateTimeUtc()));
    QVERIFY(live.model->data(live.model->index(0), CentreRole::UnreadRole).toBool());
}

void TestNotificationCentre::openingMarksReadHereAndAtTheService()
{
    Live live;
    QVERIFY(live.ready);
    live.mention(u"older"_s);
    live.mention(u"newer"_s);
    QVERIFY(live.loadCentre());
    const QString older = live.value(1, CentreRole::IdRole);
    const QString newer = live.value(0, CentreRole::IdRole);

    QSignalSpy changed(live.model.get(), &QAbstractItemModel::dataChanged);
    live.model->open(1);
    QCOMPARE(live.opened.size(), 1);
    QCOMPARE(live.opened.first().id, older);
    // Read at once in the model, before the service has answered.
    QVERIFY(!live.model->data(live.model->index(1), CentreRole::UnreadRole).toBool());
    QCOMPARE(live.model->unreadCount(), 1);
    // One signal naming only the unread role: a view need not evaluate the other texts of the row
    // again. Argument 2 of dataChanged is the list of roles.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{CentreRole::UnreadRole});
    // The mark travels to the service in the background, so it is polled for. The other entry must
    // stay unread there too.
    QTRY_VERIFY_WITH_TIMEOUT(live.serviceReadStates().value(older), 10000);
    QVERIFY(!live.serviceReadStates().value(newer));

    // A read entry opens without another read mark; a row out of range does nothing.
    changed.clear();
    live.model->open(1);
    live.model->open(7);
    live.model->open(-1);
    // The first opening plus the repeated one; rows 7 and -1 added nothing.
    QCOMPARE(live.opened.size(), 2);
    QCOMPARE(changed.size(), 0);
}

void TestNotificationCentre::hubNotificationsArriveAsRows()
{
    Live live;
    QVERIFY(live.ready);
    // Loaded while still empty, so the rows counted below can only have arrived after this point.
    QVERIFY(live.loadCentre());
    const QFuture<void> started = live.bora.context->realtime().startSignalR();
    // The connection has to be up before ada writes, or her message could be sent before bora is
    // listening.
    QVERIFY(settles(started));
    QSignalSpy inserted(live.model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(live.model.get(), &QAbstractItemModel::modelReset);

    live.mention(u"over the hub"_s);
    QTRY_COMPARE_WITH_TIMEOUT(live.model->rowCount(), 1, 10000);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(live.value(0, CentreRole::ContextRole), u"Corvane Studio • #general"_s);
    // Polled on its own, as the unread count may arrive separately from the row.
    QTRY_COMPARE_WITH_TIMEOUT(live.model->badgeText(), u"1"_s, 10000);

    live.mention(u"and again"_s);
    QTRY_COMPARE_WITH_TIMEOUT(live.model->rowCount(), 2, 10000);
    QCOMPARE(inserted.size(), 2);
    // A reset would make a view drop its position and rebuild its items, so new entries must come
    // as insertions.
    QCOMPARE(reset.size(), 0);
}

void TestNotificationCentre::markAllAsRead()
{
    Live live;
    QVERIFY(live.ready);
    live.mention(u"one"_s);
    live.mention(u"two"_s);
    QVERIFY(live.loadCentre());
    QSignalSpy summary(live.model.get(), &shell::NotificationCentreModel::summaryChanged);

    live.model->markAllAsRead();
    // Everything below up to the poll is checked right after the call, so the client does not wait
    // for the service to agree.
    QCOMPARE(live.model->unreadCount(), 0);
    QVERIFY(!live.model->markAllEnabled());
    QCOMPARE(live.model->badgeText(), QString());
    QCOMPARE(live.model->chip(), QString());
    QCOMPARE(live.model->subtitle(), u"There are no new notifications right now."_s);
    // The count, badge, chip and subtitle all change, yet they are announced together in one
    // signal.
    QCOMPARE(summary.size(), 1);
    // Asks for exactly two entries, both read. The order of a hash's values is not fixed, but with
    // equal values it makes no difference.
    QTRY_VERIFY_WITH_TIMEOUT(live.serviceReadStates().values() == (QList<bool>{true, true}), 10000);

    // The service agrees: a fresh load has nothing unread either.
    QVERIFY(live.loadCentre());
    QCOMPARE(live.model->unreadCount(), 0);
    // Marking as read must not open anything.
    QVERIFY(live.opened.isEmpty());
}

void TestNotificationCentre::followsTheStoreRowByRow()
{
    Live live;
    QVERIFY(live.ready);
    // Ages of 300 and 600 seconds, so a stands above b.
    live.notifications.setNotifications({entry(u"a"_s, 300), entry(u"b"_s, 600)});
    live.makeModel(); // starts from a filled store
    QCOMPARE(live.ids(), (QStringList{u"a"_s, u"b"_s}));

    QSignalSpy reset(live.model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(live.model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(live.model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(live.model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(live.model.get(), &QAbstractItemModel::dataChanged);

    // Ten seconds old and thus newer than both: it goes in at row 0, which is argument 1 of
    // rowsInserted.
    live.notifications.upsertNotification(entry(u"c"_s, 10));
    QCOMPARE(live.ids(), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 0);

    live.notifications.markNotificationAsRead(u"b"_s);
    QCOMPARE(changed.size(), 1);
    // The insertion above pushed b from row 1 to row 2.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{CentreRole::UnreadRole});

    // The same id with a new time and title. At one second old it passes c and a, so the row moves
    // from 2 to 0 instead of being removed and inserted again. It is unread once more, because
    // entry() makes unread items and the update takes that over.
    NotificationItem edited = entry(u"b"_s, 1);
    edited.title = u"Edited"_s;
    live.notifications.upsertNotification(edited); // newest now: moves up and changes
    QCOMPARE(live.ids(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(live.value(0, CentreRole::HeadlineRole), u"Edited"_s);
    QVERIFY(live.model->data(live.model->index(0), CentreRole::UnreadRole).toBool());

    live.notifications.removeNotification(u"c"_s);
    QCOMPARE(removed.size(), 1);

    // Mixes new ids with one already listed. The model is compared with the store, not with a
    // written list, because the store decides what a snapshot leaves in place.
    NotificationCenterSnapshot snapshot;
    snapshot.notifications = {entry(u"d"_s, 5), entry(u"a"_s, 300), entry(u"e"_s, 900)};
    live.notifications.applyCenterSnapshot(snapshot);
    QCOMPARE(live.ids(), storeIds(live.notifications));

    live.notifications.reset();
    QCOMPARE(live.model->rowCount(), 0);
    QVERIFY(live.model->empty());
    // Even emptying the store was done by removing rows: no step of this test reset the model.
    QCOMPARE(reset.size(), 0);
}

// Items is the number of list entries and unread the count the service reports. They are set apart
// on purpose, so that rows can have more unread than entries.
void TestNotificationCentre::summary_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<bool>("markAllEnabled");
    QTest::addColumn<QString>("subtitle");

    const QString gathering = u"New mentions and activity gather here."_s;
    const QString quiet = u"There are no new notifications right now."_s;
    QTest::newRow("nothing") << 0 << 0 << QString() << QString() << false << quiet;
    QTest::newRow("all read") << 3 << 0 << QString() << QString() << false << quiet;
    QTest::newRow("one") << 3 << 1 << u"1"_s << u"1 unread"_s << true << gathering;
    QTest::newRow("99") << 3 << 99 << u"99"_s << u"99 unread"_s << true << gathering;
    // The badge stops at 99: 99 is shown as it is and 100 becomes "99+", while the chip goes on
    // giving the full number.
    QTest::newRow("100") << 3 << 100 << u"99+"_s << u"100 unread"_s << true << gathering;
    // From a thousand on, the chip groups the digits as the language does, here with an English
    // comma.
    QTest::newRow("count grouped")
        << 3 << 1200 << u"99+"_s << u"1,200 unread"_s << true << gathering;
    // The service counts what the list has not loaded; with no entries there is nothing to mark.
    QTest::newRow("unread but no entries")
        << 0 << 4 << u"4"_s << u"4 unread"_s << false << gathering;
}

void TestNotificationCentre::summary()
{
    QFETCH(int, items);
    QFETCH(int, unread);
    Live live;
    QVERIFY(live.ready);
    QList<NotificationItem> list;
    // Every entry is already read, so an unread number in the model can only come from the
    // snapshot's count. Each is a minute older than the one before, which keeps the order fixed.
    for (int i = 0; i < items; ++i)
        list.append(entry(u"n%1"_s.arg(i), i * 60, true));
    NotificationCenterSnapshot snapshot;
    snapshot.notifications = list;
    snapshot.unreadCount = unread;
    live.notifications.applyCenterSnapshot(snapshot);

    QCOMPARE(live.model->unreadCount(), unread);
    QCOMPARE(live.model->hasUnread(), unread > 0);
    // QTEST compares the value with the column of that name in the current data row.
    QTEST(live.model->badgeText(), "badge");
    QTEST(live.model->chip(), "chip");
    QTEST(live.model->markAllEnabled(), "markAllEnabled");
    QTEST(live.model->subtitle(), "subtitle");
    QCOMPARE(live.model->empty(), items == 0);
}

void TestNotificationCentre::namesFollowTheServerStore()
{
    Live live;
    QVERIFY(live.ready);
    NotificationItem orphan = entry(u"a"_s, 120);
    live.notifications.setNotifications({orphan, entry(u"b"_s, 7200)});
    QCOMPARE(live.value(0, CentreRole::ContextRole), u"Unknown server"_s);
    QCOMPARE(live.value(0, CentreRole::TimeRole), u"2 minutes ago"_s);

    QSignalSpy changed(live.model.get(), &QAbstractItemModel::dataChanged);
    Server server;
    server.id = u"s1"_s;
    server.name = u"Lab"_s;
    live.servers.setServers({server});
    Channel channel;
    channel.id = u"c1"_s;
    channel.serverId = u"s1"_s;
    channel.name = u"dev"_s;
    live.servers.setChannels(u"s1"_s, {channel});
    QCOMPARE(live.value(0, CentreRole::ContextRole), u"Lab • #dev"_s);
    // Two signals in all, for two rows and two store changes, so the changes are not announced row
    // by row each time. The last one names only the context role.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{CentreRole::ContextRole});

    live.servers.setActiveChannel(u"c1"_s); // names unchanged: the rows stay as they are
    QCOMPARE(changed.size(), 2);
}

void TestNotificationCentre::languageChangeRetellsTheTexts()
{
    Live live;
    QVERIFY(live.ready);
    live.notifications.setNotifications({entry(u"a"_s, 30)});
    // More than the one entry in the list, so the chip below has to take its number from this
    // count.
    live.notifications.setUnreadCount(3);
    QSignalSpy changed(live.model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy summary(live.model.get(), &shell::NotificationCentreModel::summaryChanged);

    live.locale.setLocalePreference(u"tr"_s);
    QCOMPARE(live.value(0, CentreRole::KindLabelRole), u"Bahsetme"_s);
    QCOMPARE(live.value(0, CentreRole::HeadlineRole), u"Ada senden bahsetti"_s);
    QCOMPARE(live.model->chip(), u"3 okunmamış"_s);
    // One signal for the rows and one for the summary are enough to have every text read again.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(summary.size(), 1);
}

void TestNotificationCentre::viewsLoadWithTheModel()
{
    Live live;
    QVERIFY(live.ready);
    live.notifications.setNotifications({entry(u"a"_s, 30), entry(u"b"_s, 90, true)});
    live.notifications.setUnreadCount(1);

    // Set before the engine is created, so that warnings from loading and binding count as well. A
    // warning mentioning a qrc:/ address fails the test.
    QTest::failOnWarning(QRegularExpression(u"qrc:/"_s)); // any complaint of the views
    QQmlEngine engine;
    // The module's files live in the resources, as the host's engine finds them.
    engine.addImportPath(u"qrc:/"_s);
    QVERIFY(test::useLocale(engine, live.locale));
    QQmlComponent component(&engine);
    // A small window around the launcher. The model is a required property, so it has to be handed
    // over at creation, and its address under qrc:/ brings the harness's own warnings under the
    // rule above.
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import Corvane.Shell
        ApplicationWindow {
            visible: true
            width: 800
            height: 600
            required property NotificationCentreModel centreModel
            NotificationLauncher {
                objectName: "launcher"
                model: centreModel
            }
        })",
                      QUrl(u"qrc:/test/Harness.qml"_s));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Declared after the engine and after live, so the window is destroyed before the engine that
    // made it and the model it shows.
    std::unique_ptr<QObject> window(component.createWithInitialProperties(
        {{u"centreModel"_s, QVariant::fromValue(live.model.get())}}));
    QVERIFY2(window, qPrintable(component.errorString()));

    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    QVERIFY(quickWindow);
    // Clicks are sent to positions in the window, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(quickWindow));
    auto *launcher = window->findChild<QQuickItem *>(u"launcher"_s);
    QVERIFY(launcher);
    auto *centre = launcher->property("centre").value<QObject *>();
    QVERIFY(centre);
    // Clicks the middle of an item. Its own coordinates are turned into scene coordinates, which
    // are those of the window: an item 40 by 20 at scene position (100, 50) is clicked at (120,
    // 60).
    const auto clickOn = [&](QQuickItem *item) {
        QTest::mouseClick(
            quickWindow, Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    clickOn(launcher);
    QTRY_VERIFY(centre->property("opened").toBool());

    // The newest entry is on top; clicking it opens its place and closes the panel.
    auto *list = centre->findChild<QQuickItem *>(u"entries"_s);
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 2);
    // Takes the list's current item for its first, which the id check after the click confirms.
    auto *first = list->property("currentItem").value<QQuickItem *>();
    QVERIFY(first);
    // Waits for the layout: an item without height has no middle that a click could hit.
    QTRY_VERIFY(first->height() > 0);
    clickOn(first);
    QTRY_VERIFY(!centre->property("opened").toBool());
    QCOMPARE(live.opened.size(), 1);
    QCOMPARE(live.opened.first().id, u"a"_s);

    // Escape, a press outside the panel and the close button each close it.
    const auto isOpen = [&] {
        return centre->property("opened").toBool();
    };
    clickOn(launcher);
    QTRY_VERIFY(isOpen());
    QTest::keyClick(quickWindow, Qt::Key_Escape);
    QTRY_VERIFY(!isOpen());
    clickOn(launcher);
    QTRY_VERIFY(isOpen());
    // The window is 800 by 600, so this lands 10 pixels from its bottom right corner, outside the
    // panel.
    QTest::mouseClick(quickWindow, Qt::LeftButton, {}, QPoint(790, 590));
    QTRY_VERIFY(!isOpen());
    clickOn(launcher);
    QTRY_VERIFY(isOpen());
    auto *close = centre->findChild<QQuickItem *>(u"closeButton"_s);
    QVERIFY(close);
    clickOn(close);
    QTRY_VERIFY(!isOpen());
    // Still the one from the click on the entry: none of the three ways of closing opened
    // anything.
    QCOMPARE(live.opened.size(), 1);
}

QTEST_MAIN(TestNotificationCentre)
#include "tst_notification_centre.moc"
