/*
 * Runs DesktopNotifications against a notification service and a window that the test controls,
 * and checks what crosses between them. init() registers the service on the bus and then builds
 * the object under test; a case shows an item, reads the recorded Notify call, and may emit a
 * service signal back to see the window operations and the click handler that follow. Bus traffic
 * is asynchronous, so the cases wait through the event loop before they compare. Cases that need
 * the service are skipped unless the environment announces a private bus; the case without a
 * service runs either way.
 */
#include "DesktopNotifications.h"
#include "NotificationRecords.h"
#include "WindowControl.h"

#include <QDBusConnection>
#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::notifications;
using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;

// init() asks this as well as REQUIRE_BUS, which is why m_server is not null once a case is past
// that macro.
bool busExpected()
{
    return qEnvironmentVariable("CORVANE_SESSION_BUS") == u"1"_s;
}

// A notification service of the test's own, on its own connection to the private bus.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Field order follows the parameters of Notify(), which fills the struct by position; moving a
    // field would put values in the wrong place or stop the build.
    struct Notification
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    QStringList capabilities{u"actions"_s, u"body"_s};
    QList<Notification> shown;
    QList<uint> closed;

    // Claims the name last, once the object is there to answer, because a client that sees the
    // name can call it at once. If registering the object fails, && stops before the name is
    // requested.
    bool start()
    {
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"test-server"_s);
        return m_bus.registerObject(kPath, this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(kService);
    }
    void stop()
    {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
    }
    uint lastId() const { return m_nextId - 1; }

public slots:
    // Records the call as it came and hands out the next id, with no regard to replacesId. Qt
    // derives the D-Bus signature from these parameter types, so changing one makes it a different
    // method to callers.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        shown.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return m_nextId++;
    }
    QStringList GetCapabilities() { return capabilities; }
    void CloseNotification(uint id)
    {
        closed.append(id);
        emit NotificationClosed(id, 3);
    }
    QString GetServerInformation(QString &vendor, QString &version, QString &protocolVersion)
    {
        vendor = u"Corvane tests"_s;
        version = u"1"_s;
        protocolVersion = u"1.2"_s;
        return u"test-notifications"_s;
    }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus{QString()};
    // Starts at 1 because showInBackground() answers 0 for failure.
    uint m_nextId = 1;
};

// The main window as the shell reports it; records the operations asked of it. With `failing`
// every shell answer is cancelled, as a broken bridge would leave it.
class WindowDouble : public WindowControl
{
public:
    bool shell = true;
    bool focused = false;
    bool visible = true;
    // An empty optional means the shell could not tell, which differs from false. The starting
    // values describe a visible but unfocused window.
    std::optional<bool> shellFocused = false;
    std::optional<bool> shellVisible = true;
    std::optional<bool> shellMinimized = false;
    bool failing = false;
    QStringList calls;

    bool insideShell() const override { return shell; }
    bool interfaceFocused() const override { return focused; }
    bool interfaceVisible() const override { return visible; }
    QFuture<std::optional<bool>> isFocused() override { return flag(u"isFocused"_s, shellFocused); }
    QFuture<std::optional<bool>> isVisible() override { return flag(u"isVisible"_s, shellVisible); }
    QFuture<std::optional<bool>> isMinimized() override
    {
        return flag(u"isMinimized"_s, shellMinimized);
    }
    QFuture<void> unminimize() override
    {
        shellMinimized = false;
        return operation(u"unminimize"_s);
    }
    QFuture<void> show() override
    {
        shellVisible = true;
        return operation(u"show"_s);
    }
    QFuture<void> setFocus() override { return operation(u"setFocus"_s); }
    QFuture<void> requestUserAttention() override { return operation(u"requestUserAttention"_s); }

    // Tells the two kinds of call apart by the prefix alone: from `unminimize, show, isFocused` it
    // keeps the first two. An operation whose name began with `is` would be lost.
    QStringList operations() const
    {
        QStringList found;
        for (const QString &call : calls) {
            if (!call.startsWith(u"is"_s))
                found.append(call);
        }
        return found;
    }

private:
    QFuture<std::optional<bool>> flag(const QString &name, std::optional<bool> value)
    {
        calls.append(name);
        if (failing)
            return cancelled<std::optional<bool>>();
        return QtFuture::makeReadyFuture(value);
    }
    QFuture<void> operation(const QString &name)
    {
        calls.append(name);
        return failing ? cancelled<void>() : QtFuture::makeReadyFuture();
    }
    // The promise is started, cancelled through its future and then finished, so a waiter is
    // released at once but finds no result to read.
    template<class T>
    static QFuture<T> cancelled()
    {
        QPromise<T> promise;
        QFuture<T> future = promise.future();
        promise.start();
        future.cancel();
        promise.finish();
        return future;
    }
};

// A channel mention with server and channel set but no conversation. The run of spaces, the tags
// and the ampersand in the body feed the collapsing and escaping checks.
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
    item.body = u"hello   <b>team</b> & all"_s;
    return item;
}

// Processes events while it waits, up to 10000 ms, since bus replies are delivered through the
// event loop. A future that was cancelled and has finished counts as settled too.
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

Q_DECLARE_METATYPE(std::optional<bool>)

class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backgroundItemRaisesNotify();
    void markupBodiesStayPlainText();
    void raisedOnlyInTheBackground_data();
    void raisedOnlyInTheBackground();
    void clickBringsTheWindowForward_data();
    void clickBringsTheWindowForward();
    void clicksThatLeadNowhereAreIgnored();
    void removerTakesOnlyItsOwnHandler();
    void noServiceMeansNoNotification();

private:
    // Shows `item` in the background and answers the service's id for it.
    uint showInBackground(DesktopNotifications &notifications, const NotificationItem &item);

    std::unique_ptr<NotificationServer> m_server;
    std::unique_ptr<WindowDouble> m_window;
    std::unique_ptr<DesktopNotifications> m_notifications;
};

// Qt Test runs this before each case and each data row, so ids start at 1 and the recorded lists
// are empty every time. The service is registered before initDesktopNotifications(), so that call
// already finds the name owned.
void TestDesktopNotifications::init()
{
    m_window = std::make_unique<WindowDouble>();
    if (busExpected()) {
        m_server = std::make_unique<NotificationServer>();
        QVERIFY(m_server->start());
    }
    m_notifications = std::make_unique<DesktopNotifications>(*m_window);
    m_notifications->initDesktopNotifications();
}

// Takes down the object under test first, while the window and the service it uses still exist.
void TestDesktopNotifications::cleanup()
{
    m_notifications.reset();
    if (m_server)
        m_server->stop();
    m_server.reset();
    m_window.reset();
}

// Answers 0 on a timeout, a refusal or a recording that did not grow by exactly one. Needs a
// running server and relies on the unfocused starting state of WindowDouble.
uint TestDesktopNotifications::showInBackground(DesktopNotifications &notifications,
                                                const NotificationItem &item)
{
    const qsizetype before = m_server->shown.size();
    const QFuture<bool> shown = notifications.showDesktopNotification(item);
    if (!settles(shown) || !shown.result() || m_server->shown.size() != before + 1)
        return 0;
    return m_server->lastId();
}

void TestDesktopNotifications::backgroundItemRaisesNotify()
{
    REQUIRE_BUS();
    QVERIFY(m_notifications->actionsAvailable());
    const QFuture<bool> shown = m_notifications->showDesktopNotification(mention(u"n-1"_s));
    QVERIFY(settles(shown));
    QVERIFY(shown.result());

    QCOMPARE(m_server->shown.size(), 1);
    const NotificationServer::Notification &n = m_server->shown.first();
    QCOMPARE(n.appName, u"Corvane"_s);
    QCOMPARE(n.replacesId, 0u);
    QCOMPARE(n.appIcon, u"corvane"_s);
    QCOMPARE(n.summary, u"Ada · Lab"_s);
    // Three spaces became one and `#general: ` was put in front. The tags stay as typed because
    // the server did not announce `body-markup`, so they are shown as text.
    QCOMPARE(n.body, u"#general: hello <b>team</b> & all"_s);
    // A flat list of key and label in turn. Both keys are clicked in clickBringsTheWindowForward()
    // and must lead to the same result.
    QCOMPARE(n.actions, (QStringList{u"open-notification"_s, u"Aç"_s, u"default"_s, QString()}));
    QCOMPARE(n.hints.value(u"desktop-entry"_s), QVariant(u"corvane"_s));
    QCOMPARE(n.hints.value(u"category"_s), QVariant(u"im.received"_s));
    QVERIFY(!n.hints.contains(u"resident"_s)); // clicked notifications go away
    QCOMPARE(n.expireTimeout, -1);
}

void TestDesktopNotifications::markupBodiesStayPlainText()
{
    REQUIRE_BUS();
    // Added after init() has run, so a capability list read during the set-up would lack it and
    // the body would arrive unescaped.
    m_server->capabilities.append(u"body-markup"_s);
    QVERIFY(showInBackground(*m_notifications, mention(u"n-1"_s)) != 0);
    QCOMPARE(m_server->shown.first().body, u"#general: hello &lt;b&gt;team&lt;/b&gt; &amp; all"_s);
    QCOMPARE(m_server->shown.first().summary, u"Ada · Lab"_s);
}

void TestDesktopNotifications::raisedOnlyInTheBackground_data()
{
    QTest::addColumn<bool>("insideShell");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<std::optional<bool>>("shellFocused");
    QTest::addColumn<std::optional<bool>>("shellMinimized");
    QTest::addColumn<bool>("raised");

    using B = std::optional<bool>;
    QTest::newRow("in front") << true << true << true << B(true) << B(false) << false;
    // Unknown flags do not count as background: the interface's own focus and visibility decide.
    QTest::newRow("in front, flags unreadable") << true << true << true << B() << B() << false;
    QTest::newRow("interface blurred") << true << false << true << B(true) << B(false) << true;
    QTest::newRow("interface hidden") << true << true << false << B(true) << B(false) << true;
    QTest::newRow("shell unfocused") << true << true << true << B(false) << B(false) << true;
    QTest::newRow("shell minimised") << true << true << true << B(true) << B(true) << true;
    QTest::newRow("outside the shell") << false << false << false << B() << B() << false;
}

void TestDesktopNotifications::raisedOnlyInTheBackground()
{
    REQUIRE_BUS();
    QFETCH(bool, insideShell);
    QFETCH(bool, focused);
    QFETCH(bool, visible);
    QFETCH(std::optional<bool>, shellFocused);
    QFETCH(std::optional<bool>, shellMinimized);
    QFETCH(bool, raised);

    m_window->shell = insideShell;
    // The state changes after the object was initialised and has to reach it through these
    // signals; the double's own fields still hold the starting values.
    emit m_window->interfaceFocusChanged(focused);
    emit m_window->interfaceVisibilityChanged(visible);
    // The shell's flags are read just before the test, not taken from the set-up.
    m_window->shellFocused = shellFocused;
    m_window->shellMinimized = shellMinimized;
    m_window->calls.clear();

    const QFuture<bool> shown = m_notifications->showDesktopNotification(mention(u"n-1"_s));
    QVERIFY(settles(shown));
    QCOMPARE(shown.result(), raised);
    QCOMPARE(m_server->shown.size(), raised ? 1 : 0);
    // Inside the shell the minimised flag is asked for even when nothing is raised; outside, the
    // shell must not be asked at all.
    if (insideShell)
        QVERIFY(m_window->calls.contains(u"isMinimized"_s));
    else
        QVERIFY(m_window->calls.isEmpty());
}

void TestDesktopNotifications::clickBringsTheWindowForward_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QStringList>("operations");

    const QStringList front{u"show"_s, u"setFocus"_s, u"requestUserAttention"_s};
    QTest::newRow("open action") << u"open-notification"_s << false << false << front;
    QTest::newRow("click on the body") << u"default"_s << false << false << front;
    QTest::newRow("minimised window")
        << u"default"_s << true << false << QStringList{u"unminimize"_s} + front;
    // Nothing answers: the window stays where it was, and the handler still runs.
    QTest::newRow("window operations fail") << u"open-notification"_s << true << true << front;
}

void TestDesktopNotifications::clickBringsTheWindowForward()
{
    REQUIRE_BUS();
    QFETCH(QString, action);
    QFETCH(bool, minimized);
    QFETCH(bool, failing);
    QFETCH(QStringList, operations);

    QList<NotificationTarget> opened;
    const auto remove = m_notifications->setNotificationClickHandler(
        [&](const NotificationTarget &target) { opened.append(target); });
    const uint id = showInBackground(*m_notifications, mention(u"n-7"_s));
    QVERIFY(id != 0);

    m_window->shellMinimized = minimized;
    // Set only now, so that showing the item still works and just the click meets a failing shell.
    // In the failing row the window is minimised, yet `unminimize` is not expected: the query for
    // that flag is cancelled too, so nothing reports it.
    m_window->failing = failing;
    m_window->calls.clear();
    emit m_server->ActionInvoked(id, action);

    // Waits for the signal to come round through the bus. The operations are compared with no
    // further wait, so the handler has to run after the last of them was requested.
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(m_window->operations(), operations);
    const NotificationTarget &target = opened.first();
    QCOMPARE(target.notificationId, u"n-7"_s);
    QCOMPARE(target.serverId, std::optional(u"s1"_s));
    QCOMPARE(target.channelId, std::optional(u"c1"_s));
    QCOMPARE(target.messageId, std::optional(u"m1"_s));
    QVERIFY(!target.conversationId);
    if (!failing) // the flags were read again after the window came forward
        QCOMPARE(m_window->calls.mid(m_window->calls.size() - 3),
                 (QStringList{u"isFocused"_s, u"isVisible"_s, u"isMinimized"_s}));
    remove();
}

void TestDesktopNotifications::clicksThatLeadNowhereAreIgnored()
{
    REQUIRE_BUS();
    int opened = 0;
    const auto remove =
        m_notifications->setNotificationClickHandler([&](const NotificationTarget &) { ++opened; });
    const uint kept = showInBackground(*m_notifications, mention(u"n-1"_s));
    const uint closed = showInBackground(*m_notifications, mention(u"n-2"_s));
    QVERIFY(kept != 0 && closed != 0);
    emit m_server->NotificationClosed(closed, 2);
    m_window->calls.clear();

    // The ids are 1 and 2 here, so this is 103, a number the service never handed out.
    emit m_server->ActionInvoked(kept + closed + 100, u"default"_s); // not one of ours
    emit m_server->ActionInvoked(kept, u"snooze"_s);                 // not our action
    emit m_server->ActionInvoked(closed, u"default"_s);              // gone already
    // An absence cannot be waited for with QTRY, so the case gives all three signals a fixed time
    // to arrive.
    QTest::qWait(200);
    QCOMPARE(opened, 0);
    QVERIFY(m_window->calls.isEmpty());

    // Without a handler a click neither raises the window nor fails.
    remove();
    // `kept` has not been closed and `default` is a known action, so the missing handler is what
    // must stop this click.
    emit m_server->ActionInvoked(kept, u"default"_s);
    QTest::qWait(200);
    QVERIFY(m_window->calls.isEmpty());
}

void TestDesktopNotifications::removerTakesOnlyItsOwnHandler()
{
    REQUIRE_BUS();
    QStringList opened;
    const auto removeFirst = m_notifications->setNotificationClickHandler(
        [&](const NotificationTarget &) { opened.append(u"first"_s); });
    const auto removeSecond = m_notifications->setNotificationClickHandler(
        [&](const NotificationTarget &) { opened.append(u"second"_s); });
    removeFirst(); // replaced already: leaves the second one in place

    const uint id = showInBackground(*m_notifications, mention(u"n-1"_s));
    QVERIFY(id != 0);
    emit m_server->ActionInvoked(id, u"open-notification"_s);
    QTRY_COMPARE(opened, QStringList{u"second"_s});

    removeSecond();
    const uint next = showInBackground(*m_notifications, mention(u"n-2"_s));
    emit m_server->ActionInvoked(next, u"open-notification"_s);
    QTest::qWait(200);
    QCOMPARE(opened, QStringList{u"second"_s});
}

// Has no REQUIRE_BUS, so it runs without a bus as well, where m_server is null. With one, the
// service disappears after initDesktopNotifications() has already run.
void TestDesktopNotifications::noServiceMeansNoNotification()
{
    if (m_server)
        m_server->stop();
    // Allows the warning once and also demands it: an expected message that does not come fails
    // the case.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^\\[notifications\\] no desktop notification"_s));
    // Any further warning about notifications fails the case, so the two items shown below may log
    // just one between them.
    QTest::failOnWarning(QRegularExpression(u"notification"_s));
    for (const QString &id : {u"n-1"_s, u"n-2"_s}) {
        const QFuture<bool> shown = m_notifications->showDesktopNotification(mention(id));
        QVERIFY(settles(shown));
        QVERIFY(!shown.result());
    }
    // Clicks of a service that is not there cannot arrive; the set-up survives a missing bus.
    DesktopNotifications again(*m_window);
    again.initDesktopNotifications();
    again.initDesktopNotifications();
}

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"
