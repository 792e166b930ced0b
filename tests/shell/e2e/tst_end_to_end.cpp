// The application's own window and interface against the local service, driven as a person
// would: sign in by typing, see the servers, receive a mention from another user while the
// window is in the background, open it from the desktop notification, set "Do not disturb" and
// see the tray follow, sign out from the tray and back in. The notification
// service is the test's own, on a private session bus.

#include "api/MessageApi.h"
#include "host/HostConfig.h"
#include "host/bridge/HostBridge.h"
#include "host/interface/InterfaceEngine.h"
#include "host/language/HostLanguage.h"
#include "host/platform/DBusNotifications.h"
#include "host/window/MainWindow.h"
#include "net/NetworkPolicy.h"
#include "session/SessionStorage.h"
#include "shell/app/AppContext.h"
#include "shell/app/InterfaceHost.h"
#include "shell/app/InterfaceModules.h"
#include "stores/Stores.h"
#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"
#include "tests/core/realtime/events/EventDoubles.h"
#include "tests/core/session/SessionDoubles.h"
#include "tests/host/notifications/NotificationServer.h"
#include "tests/shell/support/LiveApp.h"
#include "tests/shell/support/QmlWarnings.h"
#include "tests/shell/support/RecordingHost.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <optional>

Q_IMPORT_QML_PLUGIN(Corvane_HostPlugin)

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

// Generous: the suite also runs unoptimised under the sanitizers, two tests at a time.
constexpr int kPatience = 30000;

// Searches the visual tree, where loaded and delegated items live.
QQuickItem *findIn(QQuickItem *from, const QString &name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *findItem(QQuickWindow *window, const QString &name)
{
    return findIn(window->contentItem(), name);
}

void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

void typeInto(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    click(window, field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kPatience);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier); // typing replaces what is there
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_warnings.emplace(); }
    // Any complaint of the views fails the day.
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
    void aDayWithTheWindow();

private:
    std::optional<QmlWarnings> m_warnings;
};

void EndToEndTest::aDayWithTheWindow()
{
    if (qEnvironmentVariable("CORVANE_SESSION_BUS") != u"1"_s)
        QSKIP("needs a private session bus (with-session-bus.sh)");

    LiveService service;
    QVERIFY(service.isRunning());
    NotificationServer notificationServer;
    QVERIFY(notificationServer.start());

    // The desktop host: its main window and its desktop notifications; the interface's
    // commands are recorded.
    host::HostBridge bridge(host::PermissionList::mainWindow());
    host::HostBridge::install(&bridge);
    host::MainWindow mainWindow(host::hostConfig().mainWindow, host::CloseBehaviour::Hide, &bridge);
    RecordingHost hostChannel;
    hostChannel.answers.insert(u"plugin:deep-link|get_current"_s, {QJsonArray{}, {}});
    host::HostLanguage language; // the interface's, as it would tell the host: English below
    QVERIFY(language.setLanguage(u"en"_s));
    host::DBusNotifications desktop(mainWindow, language);
    desktop.start();

    MemoryCredentialStore credentials;
    MemoryStorage localStorage;
    localStorage.setItem(u"corvane-settings"_s,
                         u"{\"state\":{\"localePreference\":\"en\"},\"version\":0}"_s);
    SessionStorage sessionStorage;
    shell::AppConfig config =
        memoryAppConfig(service.endpoints(), credentials, localStorage, sessionStorage);
    config.host = &hostChannel;
    config.desktopNotifications = &desktop;
    shell::InterfaceHost interfaceHost(config);
    shell::InterfaceHost::install(&interfaceHost);
    QSignalSpy started(&interfaceHost, &shell::InterfaceHost::started);
    interfaceHost.start();
    QVERIFY(started.wait(kPatience));

    host::InterfaceEngine engine; // the application's own: embedded files only, network policy
    engine.load(QUrl(u"qrc:/Corvane/Shell/qml/Main.qml"_s));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QVERIFY(window);
    mainWindow.attach(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), kPatience);

    // Sign in as a person does: type, then press the button.
    QQuickItem *identifier = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((identifier = findItem(window, u"identifierInput"_s)), kPatience);
    typeInto(window, identifier, u"ada"_s);
    typeInto(window, findItem(window, u"passwordInput"_s), u"ada-demo-pass"_s);
    click(window, findItem(window, u"submitButton"_s));
    shell::AppContext *app = interfaceHost.context();
    QTRY_VERIFY_WITH_TIMEOUT(app->isSignedIn(), kPatience);

    // The main view shows her servers in the dock, and the hub is up.
    QTRY_VERIFY_WITH_TIMEOUT(findItem(window, u"mainView"_s), kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(app->stores().realtime.state().status, u"connected"_s, kPatience);
    // The loading card has gone, as a person would wait for it: the start's own choice of the
    // first server and channel is made by then.
    QTRY_VERIFY_WITH_TIMEOUT(!app->mainView()->loading(), kPatience);
    const QString studioButton = u"server:"_s + service.serverId(u"Corvane Studio"_s);
    QTRY_VERIFY_WITH_TIMEOUT(findItem(window, studioButton), kPatience);
    QVERIFY(findItem(window, u"server:"_s + service.serverId(u"Game Night"_s)));
    QVERIFY(findItem(window, studioButton)->isVisible());

    // She turns to another program, and another member mentions her in a channel she is not
    // looking at.
    QWindow otherProgram;
    otherProgram.resize(300, 200);
    otherProgram.show();
    otherProgram.requestActivate();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isActive(), kPatience);
    LiveClient bora(service);
    QVERIFY(bora.signIn(u"bora"_s));
    const QString design = service.channelId(u"design"_s);
    const QString adaId = service.userId(u"ada"_s);
    auto sent = bora.api->messageApi.send(
        design, api::OutgoingMessage{u"<@%1> can you look at the new palette?"_s.arg(adaId)});
    QTRY_VERIFY_WITH_TIMEOUT(sent.isFinished(), kPatience);
    QVERIFY(sent.result().ok());

    // It lands in the notification centre and on the desktop, from the other user, in #design.
    QTRY_COMPARE_WITH_TIMEOUT(notificationServer.shown.size(), 1, kPatience);
    const NotificationServer::Notification &shown = notificationServer.shown.constFirst();
    QCOMPARE(shown.appName, u"Corvane"_s);
    QVERIFY2(shown.summary.startsWith(u"Bora"_s), qPrintable(shown.summary));
    QVERIFY2(shown.body.startsWith(u"#design: "_s), qPrintable(shown.body));
    QVERIFY(shown.actions.contains(u"open-notification"_s));
    QVERIFY(shown.actions.contains(u"Open"_s));
    QVERIFY(!app->stores().notification.state().notifications.isEmpty());

    // Clicking "Open" brings the window forward and opens the channel.
    // The service has shown it; a click can only follow once its number is back with Corvane.
    QString mentionId;
    for (const NotificationItem &item : app->stores().notification.state().notifications) {
        if (item.channelId == design)
            mentionId = item.id;
    }
    QTRY_VERIFY_WITH_TIMEOUT(desktop.isClickable(mentionId), kPatience);
    emit notificationServer.ActionInvoked(notificationServer.lastId(), u"open-notification"_s);
    const auto shownChannel = [&] {
        const ServerState &state = app->stores().server.state();
        for (const QList<Channel> &channels : state.channels) {
            for (const Channel &channel : channels) {
                if (channel.id == state.activeChannelId)
                    return channel.name;
            }
        }
        return state.activeChannelId.value_or(u"none"_s);
    };
    QTRY_COMPARE_WITH_TIMEOUT(shownChannel(), u"design"_s, kPatience);
    QCOMPARE(app->stores().workspace.state().activeWorkspace, u"server"_s);
    QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), kPatience);
    QVERIFY(mainWindow.isInForeground());

    const QString shot = QStringLiteral(CORVANE_SCREENSHOT_DIR) + u"/main-view.png"_s;
    QVERIFY(window->grabWindow().save(shot));
    qInfo("main view screenshot: %s", qPrintable(shot));

    // "Do not disturb" from the user panel's presence menu: the tray follows.
    const auto lastTraySync = [&hostChannel] {
        const auto syncs = hostChannel.callsOf(u"sync_tray_menu_state"_s);
        return syncs.isEmpty() ? QJsonObject() : syncs.constLast().args;
    };
    click(window, findItem(window, u"presenceButton"_s));
    QQuickItem *doNotDisturb = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((doNotDisturb = findItem(window, u"presence:dnd"_s)) &&
                                 doNotDisturb->isVisible(),
                             kPatience);
    // The English window as a person sees it, for a look: the title bar and the open presence
    // menu. The host was told the language the interface shows.
    const QString englishShot = QStringLiteral(CORVANE_SCREENSHOT_DIR) + u"/presence-menu-en.png"_s;
    const QImage english = window->grabWindow();
    QVERIFY(english.save(englishShot));
    const int titleBarHeight =
        qRound(findItem(window, u"titleBar"_s)->height() * window->effectiveDevicePixelRatio());
    QVERIFY(english.copy(0, 0, english.width(), titleBarHeight)
                .save(QStringLiteral(CORVANE_SCREENSHOT_DIR) + u"/title-bar-en.png"_s));
    qInfo("English screenshots: %s, title-bar-en.png", qPrintable(englishShot));
    const auto languages = hostChannel.callsOf(u"set_interface_language"_s);
    QVERIFY(!languages.isEmpty());
    QCOMPARE(languages.constLast().args.value(u"language"_s).toString(), u"en"_s);
    click(window, doNotDisturb);
    QTRY_COMPARE_WITH_TIMEOUT(lastTraySync().value(u"presencePreference"_s).toString(), u"dnd"_s,
                              kPatience);
    QCOMPARE(lastTraySync().value(u"isAuthenticated"_s).toBool(), true);

    // Sign out from the tray, and back in.
    hostChannel.emitEvent(u"corvane://tray-action"_s, QJsonObject{{u"kind"_s, u"logout"_s}});
    QTRY_VERIFY_WITH_TIMEOUT(!app->isSignedIn(), kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(lastTraySync().value(u"isAuthenticated"_s).toBool(), false,
                              kPatience);
    QTRY_VERIFY_WITH_TIMEOUT((identifier = findItem(window, u"identifierInput"_s)), kPatience);
    QVERIFY(!findItem(window, u"mainView"_s));
    typeInto(window, identifier, u"ada"_s);
    typeInto(window, findItem(window, u"passwordInput"_s), u"ada-demo-pass"_s);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(app->isSignedIn(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(findItem(window, studioButton), kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(lastTraySync().value(u"isAuthenticated"_s).toBool(), true, kPatience);
}

QTEST_MAIN(EndToEndTest)
#include "tst_end_to_end.moc"
