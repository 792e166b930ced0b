#include "host/language/HostLanguage.h"
#include "host/platform/DBusNotifications.h"
#include "host/platform/ForegroundWindow.h"
#include "records/NotificationRecords.h"
#include "tests/host/notifications/NotificationServer.h"

#include <QDBusConnection>
#include <QRegularExpression>
#include <QTest>

using namespace corvane;
using namespace corvane::host;
using corvane::notifications::NotificationTarget;
using corvane::test::NotificationServer;
using namespace Qt::StringLiterals;

namespace {

// Just the exact value 1 counts; an unset variable reads as an empty string and answers false.
// init() and REQUIRE_BUS both ask here, so a case that gets past the macro can rely on m_server
// being there.
bool busExpected()
{
    return qEnvironmentVariable("CORVANE_SESSION_BUS") == u"1"_s;
}

// The main window, in front of the user or not; counts how often it was brought forward.
class WindowDouble : public ForegroundWindow
{
public:
    bool foreground = false;
    int broughtToFront = 0;

    bool isInForeground() const override { return foreground; }
    // Counts without setting foreground, so an item shown after a click is still treated as a
    // background one.
    void bringToFront() override { ++broughtToFront; }
};

NotificationItem mention(const QString &id)
{
    NotificationItem item;
    item.id = id;
    item.type = u"channelTag"_s;
    item.actorDisplayName = u"Ada"_s;
    item.serverId = u"s1"_s;
    item.serverName = u"Lab"_s;
    item.channelId = u"c1"_s;
    item.channelName = u"general"_s;
    item.messageId = u"m1"_s;
    // Three spaces, a tag and an ampersand in one text: the cases below expect the spaces to
    // shrink to one, and the markup to be kept or escaped depending on what the service can do.
    item.body = u"hello   <b>team</b> & all"_s;
    return item;
}

// Keeps the event loop turning for up to 10 seconds, which bus replies need in order to arrive.
// Check the answer before calling result(), since that call blocks on a future that has not
// finished.
template<class T>
bool settles(const QFuture<T> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
}

} // namespace

// Skips the cases that need the private bus and its notification service.
#define REQUIRE_BUS()                                                                              \
    do {                                                                                           \
        if (!busExpected())                                                                        \
            QSKIP("runs only inside a private session bus");                                       \
        QVERIFY(QDBusConnection::sessionBus().isConnected());                                      \
    } while (false)

class TestDBusNotifications : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row too, so both rows of
    // clickBringsTheWindowForward start with a counter of 0.
    void init();
    void cleanup();
    void backgroundItemRaisesNotify();
    void markupBodiesStayPlainText();
    void wordsFollowTheInterfaceLanguage();
    void raisedOnlyInTheBackground();
    void clickBringsTheWindowForward_data();
    void clickBringsTheWindowForward();
    void clicksThatLeadNowhereAreIgnored();
    void closeWithdrawsOnlyThatItem();
    void noServiceMeansNoNotification();

private:
    // Shows `item` in the background and answers the service's number for it.
    uint showInBackground(const NotificationItem &item);
    // Records every click reported.
    QList<NotificationTarget> &followClicks();

    std::unique_ptr<NotificationServer> m_server;
    std::unique_ptr<WindowDouble> m_window;
    // Shared by the whole run, unlike its neighbours: a language set in one case would reach the
    // next if init() did not set it again.
    HostLanguage m_language;
    // Works on m_window and m_language, so it is declared after them and goes before them on
    // destruction; cleanup() keeps the same order by hand.
    std::unique_ptr<DBusNotifications> m_notifications;
    // Filled in step with m_frontAtClick: the same index in both lists belongs to the same click.
    QList<NotificationTarget> m_clicks;
    // How far the window had come forward when each click was reported.
    QList<int> m_frontAtClick;
};

void TestDBusNotifications::init()
{
    m_window = std::make_unique<WindowDouble>();
    if (busExpected()) {
        m_server = std::make_unique<NotificationServer>();
        QVERIFY(m_server->start());
    }
    // Undoes the English that wordsFollowTheInterfaceLanguage leaves behind;
    // backgroundItemRaisesNotify compares against the Turkish action title.
    QVERIFY(m_language.setLanguage(u"tr"_s));
    m_notifications = std::make_unique<DBusNotifications>(*m_window, m_language);
    m_notifications->start();
    m_clicks.clear();
    m_frontAtClick.clear();
}

void TestDBusNotifications::cleanup()
{
    // The notifications object goes first because it was built on the window, which goes last.
    // Resetting it also ends the connection made by followClicks(), so no late click is recorded.
    m_notifications.reset();
    if (m_server)
        m_server->stop();
    m_server.reset();
    m_window.reset();
}

// Answers 0 when the future does not finish, when show() reports false, or when the server did not
// gain exactly one entry; with 1 entry before, there must be 2 after. Callers therefore test for a
// non-zero number first. It uses m_server unchecked, so REQUIRE_BUS has to come before it, and the
// window double must not be in the foreground.
uint TestDBusNotifications::showInBackground(const NotificationItem &item)
{
    const qsizetype before = m_server->shown.size();
    const QFuture<bool> shown = m_notifications->show(item);
    if (!settles(shown) || !shown.result() || m_server->shown.size() != before + 1)
        return 0;
    return m_server->lastId();
}

// The reference is to the live list, so a case can take it before emitting and poll its size. Call
// it once per case: a second call adds a second connection and would record each click twice.
// Connecting is also what gives the notifications object a listener, and
// clicksThatLeadNowhereAreIgnored relies on that by calling it late.
QList<NotificationTarget> &TestDBusNotifications::followClicks()
{
    connect(m_notifications.get(), &DBusNotifications::clicked, this,
            [this](const NotificationTarget &target) {
                m_clicks.append(target);
                // Copies the counter at the moment of the report: 1 means the window came forward
                // before clicked was emitted, 0 would mean the order was reversed.
                m_frontAtClick.append(m_window->broughtToFront);
            });
    return m_clicks;
}

void TestDBusNotifications::backgroundItemRaisesNotify()
{
    REQUIRE_BUS();
    QVERIFY(m_notifications->actionsAvailable());
    const QFuture<bool> shown = m_notifications->show(mention(u"n-1"_s));
    QVERIFY(settles(shown));
    QVERIFY(shown.result());

    QCOMPARE(m_server->shown.size(), 1);
    const NotificationServer::Notification &n = m_server->shown.first();
    QCOMPARE(n.appName, u"Corvane"_s);
    // Zero asks the service for a new notification instead of replacing an earlier one.
    QCOMPARE(n.replacesId, 0u);
    QCOMPARE(n.appIcon, u"corvane"_s);
    QCOMPARE(n.summary, u"Ada · Lab"_s);
    // The channel name is put in front and the run of spaces collapses. The tags stay as typed
    // because body-markup was not added to the server's capabilities here.
    QCOMPARE(n.body, u"#general: hello <b>team</b> & all"_s);
    // A flat list of key and label pairs: open-notification is labelled Aç, and default, the click
    // on the body, has an empty label.
    QCOMPARE(n.actions, (QStringList{u"open-notification"_s, u"Aç"_s, u"default"_s, QString()}));
    QCOMPARE(n.hints.value(u"desktop-entry"_s), QVariant(u"corvane"_s));
    QCOMPARE(n.hints.value(u"category"_s), QVariant(u"im.received"_s));
    QVERIFY(!n.hints.contains(u"resident"_s)); // clicked notifications go away
    QCOMPARE(n.expireTimeout, -1);
    // Clickable once the service's number is back.
    QVERIFY(m_notifications->isClickable(u"n-1"_s));
    QVERIFY(!m_notifications->isClickable(u"n-2"_s));
}

void TestDBusNotifications::markupBodiesStayPlainText()
{
    REQUIRE_BUS();
    // Set after init() has called start() but before the first show(), so the item below is
    // already formatted for a service that reads markup.
    m_server->capabilities.append(u"body-markup"_s);
    QVERIFY(showInBackground(mention(u"n-1"_s)) != 0);
    QCOMPARE(m_server->shown.first().body, u"#general: hello &lt;b&gt;team&lt;/b&gt; &amp; all"_s);
    QCOMPARE(m_server->shown.first().summary, u"Ada · Lab"_s);
}

// The action's title and the body of an empty notification are the host's own words: they
// follow the language the interface last told the host.
void TestDBusNotifications::wordsFollowTheInterfaceLanguage()
{
    REQUIRE_BUS();
    // The notifications object was built and started under Turkish, so the English words below
    // show that the language is looked up later than that.
    QVERIFY(m_language.setLanguage(u"en"_s));
    NotificationItem silent = mention(u"n-1"_s);
    silent.body = QString();
    silent.title = QString();
    // Without a channel name there is no #general prefix, which leaves the fallback text as the
    // whole body.
    silent.channelName = std::nullopt;
    QVERIFY(showInBackground(silent) != 0);
    const NotificationServer::Notification &n = m_server->shown.constLast();
    QCOMPARE(n.actions, (QStringList{u"open-notification"_s, u"Open"_s, u"default"_s, QString()}));
    QCOMPARE(n.body, u"New notification"_s);
}

void TestDBusNotifications::raisedOnlyInTheBackground()
{
    REQUIRE_BUS();
    // Asked at each notification, not taken from the set-up.
    m_window->foreground = true;
    const QFuture<bool> inFront = m_notifications->show(mention(u"n-1"_s));
    QVERIFY(settles(inFront));
    QVERIFY(!inFront.result());
    QVERIFY(!m_notifications->isClickable(u"n-1"_s));

    m_window->foreground = false;
    QVERIFY(showInBackground(mention(u"n-2"_s)) != 0);
    // One entry after two show() calls: n-1 never reached the service, so the false result was not
    // merely a late answer.
    QCOMPARE(m_server->shown.size(), 1);
}

void TestDBusNotifications::clickBringsTheWindowForward_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("open action") << u"open-notification"_s;
    QTest::newRow("click on the body") << u"default"_s;
}

void TestDBusNotifications::clickBringsTheWindowForward()
{
    REQUIRE_BUS();
    QFETCH(QString, action);

    const QList<NotificationTarget> &opened = followClicks();
    const uint id = showInBackground(mention(u"n-7"_s));
    QVERIFY(id != 0);
    emit m_server->ActionInvoked(id, action);

    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(m_frontAtClick, QList<int>{1}); // forward first, then reported
    const NotificationTarget &target = opened.first();
    QCOMPARE(target.notificationId, u"n-7"_s);
    QCOMPARE(target.serverId, std::optional(u"s1"_s));
    QCOMPARE(target.channelId, std::optional(u"c1"_s));
    QCOMPARE(target.messageId, std::optional(u"m1"_s));
    // The item was a channel mention without a conversation, and the target must say so instead of
    // carrying an empty id.
    QVERIFY(!target.conversationId);
    // The service removes a clicked notification; it leads nowhere any more.
    QVERIFY(!m_notifications->isClickable(u"n-7"_s));
}

void TestDBusNotifications::clicksThatLeadNowhereAreIgnored()
{
    REQUIRE_BUS();
    const uint kept = showInBackground(mention(u"n-1"_s));
    const uint closed = showInBackground(mention(u"n-2"_s));
    QVERIFY(kept != 0 && closed != 0);

    // Without a listener (nobody signed in) a click neither raises the window nor fails.
    emit m_server->ActionInvoked(closed, u"default"_s);
    // Losing its clickability is the sign that the click was handled, so the zero below is not
    // read too early.
    QTRY_VERIFY(!m_notifications->isClickable(u"n-2"_s));
    QCOMPARE(m_window->broughtToFront, 0);

    const QList<NotificationTarget> &opened = followClicks();
    // A closing announced by the service, with no click before it, must make the item unclickable
    // as well.
    emit m_server->NotificationClosed(kept, 2);
    QTRY_VERIFY(!m_notifications->isClickable(u"n-1"_s));
    const uint other = showInBackground(mention(u"n-3"_s));
    QVERIFY(other != 0);
    // The sum is larger than each of the three known numbers; with 1, 2 and 3 it gives 106.
    emit m_server->ActionInvoked(kept + closed + other + 100, u"default"_s); // not one of ours
    emit m_server->ActionInvoked(other, u"snooze"_s);                        // not our action
    emit m_server->ActionInvoked(kept, u"default"_s);                        // gone already
    // The bus delivers in order: once a real click arrives, the ones before it are through.
    emit m_server->ActionInvoked(other, u"default"_s);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().notificationId, u"n-3"_s);
    QCOMPARE(m_window->broughtToFront, 1);
}

void TestDBusNotifications::closeWithdrawsOnlyThatItem()
{
    REQUIRE_BUS();
    const uint first = showInBackground(mention(u"n-1"_s));
    const uint second = showInBackground(mention(u"n-2"_s));
    QVERIFY(first != 0 && second != 0);

    m_notifications->close(u"n-1"_s);
    m_notifications->close(u"n-9"_s); // never shown: nothing to withdraw
    QTRY_COMPARE(m_server->closed, QList<uint>{first});
    QVERIFY(!m_notifications->isClickable(u"n-1"_s));
    QVERIFY(m_notifications->isClickable(u"n-2"_s));

    const QList<NotificationTarget> &opened = followClicks();
    // The withdrawn item is clicked first. As signals keep their order, a first report of n-2
    // shows that this one had been dropped.
    emit m_server->ActionInvoked(first, u"default"_s);
    emit m_server->ActionInvoked(second, u"default"_s);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().notificationId, u"n-2"_s);
}

// Has no REQUIRE_BUS on purpose: a stopped server and a missing bus both leave nobody to notify,
// and both must end in a finished future holding false.
void TestDBusNotifications::noServiceMeansNoNotification()
{
    if (m_server)
        m_server->stop();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^\\[notifications\\] no desktop notification"_s));
    // The line above swallows one matching warning; from here on, a further one that mentions
    // notification fails the case. Two items are shown to prove that the complaint is made once,
    // not per item.
    QTest::failOnWarning(QRegularExpression(u"notification"_s));
    for (const QString &id : {u"n-1"_s, u"n-2"_s}) {
        const QFuture<bool> shown = m_notifications->show(mention(id));
        QVERIFY(settles(shown));
        QVERIFY(!shown.result());
    }
    // Clicks of a service that is not there cannot arrive; the set-up survives a missing bus.
    DBusNotifications again(*m_window, m_language);
    // Starting twice in a row has to be harmless, and the warning rule above still applies to both
    // calls.
    again.start();
    again.start();
}

QTEST_GUILESS_MAIN(TestDBusNotifications)
#include "tst_dbus_notifications.moc"
