/*
 * Exercises the main window with the real interface loaded into it. Before each test, init()
 * builds a bridge, the window handling, the interface host and an engine, then attaches and shows
 * the root window; cleanup() takes them down again. The tests act through the window, the tray,
 * bridge commands or a local socket. They read the outcome from the window's state, from bridge
 * events caught by a signal spy, or from counters put in place of window commands. Window and
 * event changes arrive through the event loop, which is why many checks are retried instead of
 * made once.
 */
#include "host/HostConfig.h"
#include "host/app/BridgeHostChannel.h"
#include "host/bridge/HostBridge.h"
#include "host/bridge/WindowCommands.h"
#include "host/interface/InterfaceEngine.h"
#include "host/language/HostLanguage.h"
#include "host/links/DeepLinks.h"
#include "host/links/HandOffMessage.h"
#include "host/links/LaterLaunches.h"
#include "host/links/SingleInstance.h"
#include "host/tray/Tray.h"
#include "host/window/MainWindow.h"
#include "l10n/LocaleController.h"
#include "shell/app/InterfaceHost.h"
#include "shell/app/InterfaceModules.h"
#include "tests/shell/support/ViewLocale.h"

#include <QLocalSocket>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Corvane_HostPlugin)

using namespace corvane::host;

// The real interface root in a real X window, with the host's close handling and window
// commands attached as at start-up. The interface reaches them through its host channel; no
// interface instance is started.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAtItsSizeAndKeepsItsMinimum();
    void closeHides();
    void closeMinimisesWithoutTray();
    void trayClickTogglesTheWindow();
    void titleBarDragsOnlyPastThreePixels();
    void titleBarButtonsGoThroughTheBridge();
    void inForegroundOnlyWhenShownAndFocused();
    void laterLaunchBringsTheWindowForward_data();
    void laterLaunchBringsTheWindowForward();

private:
    int countCalls(const char *operation);

    // The window handling and the channel are handed the bridge, and the interface host gets a
    // plain pointer to the channel. None of them keeps the other alive, so the bridge has to be
    // created first and destroyed last.
    std::unique_ptr<HostBridge> m_bridge;
    std::unique_ptr<BridgeHostChannel> m_channel;
    std::unique_ptr<corvane::shell::InterfaceHost> m_interface;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<InterfaceEngine> m_engine;
    // Not owned: it points at the engine's root object, so it is good only while m_engine lives,
    // and cleanup() sets it back to null.
    QQuickWindow *m_window = nullptr;
    // Calls by full command name, such as "plugin:window|minimize". The presence of a key also
    // records that the counter has already replaced that command in this test.
    QHash<QString, int> m_calls;
};

void TestMainWindow::init()
{
    const HostConfig config = hostConfig();
    m_bridge = std::make_unique<HostBridge>(PermissionList::mainWindow());
    // The bridge is installed here and the interface host further down, both before the engine
    // loads the entry, so they are in place while the QML objects are created.
    HostBridge::install(m_bridge.get());
    m_main = std::make_unique<MainWindow>(config.mainWindow, CloseBehaviour::Hide, m_bridge.get());
    registerWindowCommands(*m_bridge, *m_main);
    // Each test gets a new bridge with the real commands. A key left from the test before would
    // make countCalls() skip installing its counter on this one.
    m_calls.clear();
    m_channel = std::make_unique<BridgeHostChannel>(*m_bridge);
    corvane::shell::AppConfig interfaceConfig;
    interfaceConfig.host = m_channel.get();
    m_interface = std::make_unique<corvane::shell::InterfaceHost>(interfaceConfig);
    corvane::shell::InterfaceHost::install(m_interface.get());

    m_engine = std::make_unique<InterfaceEngine>();
    m_engine->load(QUrl(config.frontEndEntry));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    QVERIFY(m_window);
    // The root has to come up hidden: this leaves time to attach the close handling and set the
    // size before the window first shows.
    QVERIFY(!m_window->isVisible());
    m_main->attach(m_window);
    m_window->resize(config.mainWindow.initialSize);
    m_window->show();
    // The tests send mouse input and move the focus, which needs a window that is really on the
    // display.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanup()
{
    // The engine goes first, since its QML objects may still use the others. After that each
    // object goes before the one it was given a pointer or reference to, which leaves the bridge
    // for last.
    m_engine.reset();
    m_interface.reset();
    m_channel.reset();
    m_main.reset();
    m_bridge.reset();
    m_window = nullptr;
}

// Replaces a window command by a counter, to see what the interface asks for without moving a
// window on a display that has no window manager.
int TestMainWindow::countCalls(const char *operation)
{
    const QString name = QStringLiteral("plugin:window|") + QLatin1String(operation);
    // The first call for an operation installs the counter and returns 0, so tests call this once
    // beforehand just to arm it. Later calls only read the number. For "start_dragging": the
    // arming call gives 0, and a call after one drag gives 1.
    if (!m_calls.contains(name)) {
        m_calls.insert(name, 0);
        m_bridge->registerCommand(
            CommandDescriptor::synchronous(name, {}, [this, name](const QJsonObject &) {
                ++m_calls[name];
                return CommandOutcome::success();
            }));
    }
    return m_calls.value(name);
}

void TestMainWindow::startsAtItsSizeAndKeepsItsMinimum()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("main"));
    QCOMPARE(m_window->title(), QStringLiteral("Corvane"));
    QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
    QCOMPARE(m_window->size(), QSize(1280, 800));
    QCOMPARE(m_window->minimumSize(), QSize(900, 600));
    // No maximum was set. Qt's default is 16777215 in each direction, far above this bound.
    QVERIFY(m_window->maximumSize().width() > 100000);

    // The window manager enforces the limits from the window's size hints; read them as it does.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(m_window->winId()),
                                          QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY(xprop.waitForFinished(10000));
    const QByteArray hints = xprop.readAllStandardOutput();
    QVERIFY2(hints.contains("minimum size: 900 by 600"), hints.constData());
    QVERIFY2(!hints.contains("maximum size"), hints.constData());

    // The interface hears of a resize, with the new size.
    QSignalSpy events(m_bridge.get(), &HostBridge::hostEvent);
    m_window->resize(1000, 700);
    const QJsonValue resized(
        QJsonObject{{QStringLiteral("width"), 1000}, {QStringLiteral("height"), 700}});
    // Searches backwards for the newest resize event, because other events or an earlier size may
    // be in the list too. With none it returns a null value, which cannot equal the expected
    // object, so the comparison goes on waiting.
    auto lastResize = [&events] {
        for (qsizetype i = events.size() - 1; i >= 0; --i) {
            if (events.at(i).at(0).toString() == QLatin1String("window://resized"))
                return events.at(i).at(1).value<QJsonValue>();
        }
        return QJsonValue();
    };
    QTRY_COMPARE(lastResize(), resized);
}

void TestMainWindow::closeHides()
{
    // Tells hiding from deleting: this pointer turns null if closing destroys the object, and the
    // handle check below does the same for the native window.
    QPointer<QQuickWindow> window(m_window);
    // close() returns false when the window did not accept the close event, so false is the wanted
    // answer here.
    QVERIFY(!window->close());
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window);
    QVERIFY(window->handle());

    // Through the title bar's close command: the same handling.
    m_main->showMainWindow();
    QTRY_VERIFY(window->isVisible());
    const auto answer = m_bridge->invoke(QStringLiteral("plugin:window|close"), {});
    QVERIFY(answer.result().ok());
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window);
}

void TestMainWindow::closeMinimisesWithoutTray()
{
    m_main->setCloseBehaviour(CloseBehaviour::Minimise);
    QVERIFY(!m_window->close());
    QTRY_VERIFY(m_window->windowStates() & Qt::WindowMinimized);
    // Qt still counts a minimised window as visible, so isVisible() cannot tell the two behaviours
    // apart alone; the state flag has to be read as well.
    QVERIFY(m_window->isVisible());
    const auto minimised = m_bridge->invoke(QStringLiteral("plugin:window|is_minimized"), {});
    QCOMPARE(minimised.result().value, QJsonValue(true));

    m_main->showMainWindow();
    QTRY_VERIFY(!(m_window->windowStates() & Qt::WindowMinimized));
    QVERIFY(m_window->isVisible());
}

void TestMainWindow::trayClickTogglesTheWindow()
{
    HostLanguage language;
    // The empty callback takes the place of quitting, which this test does not trigger.
    Tray tray(m_main.get(), m_bridge.get(), language, [] {});
    tray.buildMenu();

    // Neither a context click nor a double click may leave the window hidden. Only Trigger, the
    // plain click, is expected to toggle below.
    tray.handleActivation(QSystemTrayIcon::Context);
    tray.handleActivation(QSystemTrayIcon::DoubleClick);
    QVERIFY(m_window->isVisible());

    tray.handleActivation(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(!m_window->isVisible());
    tray.handleActivation(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(m_window->isVisible());

    // A minimised window counts as out of sight: the click brings it back.
    m_window->showMinimized();
    QTRY_VERIFY(m_window->windowStates() & Qt::WindowMinimized);
    tray.handleActivation(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(!(m_window->windowStates() & Qt::WindowMinimized));
    QVERIFY(m_window->isVisible());

    // The tray's "show" item on a hidden window.
    m_window->hide();
    tray.menu()->findChild<QAction *>(QStringLiteral("show"))->trigger();
    QTRY_VERIFY(m_window->isVisible());
}

void TestMainWindow::titleBarDragsOnlyPastThreePixels()
{
    QQuickItem *dragArea = m_window->findChild<QQuickItem *>(QStringLiteral("dragArea"));
    QVERIFY(dragArea);
    // The counters go in before any mouse event, so no real drag or maximise reaches the display.
    countCalls("start_dragging");
    countCalls("toggle_maximize");
    const QPoint start = dragArea->mapToScene(QPointF(200, 15)).toPoint();

    QTest::mousePress(m_window, Qt::LeftButton, {}, start);
    // Both moves stay within 3 pixels on each axis. The second is about 4.2 pixels away in a
    // straight line (3 across, 3 up), so it also pins down that the axes are judged separately.
    QTest::mouseMove(m_window, start + QPoint(3, 0));
    QTest::mouseMove(m_window, start + QPoint(3, -3));
    QCOMPARE(countCalls("start_dragging"), 0);
    QTest::mouseMove(m_window, start + QPoint(4, 0));
    // The drag was already asked for at 4 pixels. Moving on to 30 with the button still down must
    // not ask again, so the count stays at 1.
    QTest::mouseMove(m_window, start + QPoint(30, 0));
    QCOMPARE(countCalls("start_dragging"), 1);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, start + QPoint(30, 0));

    // A new press starts afresh, and 4 pixels upwards count just as 4 to the right did, which
    // brings the count to 2.
    QTest::mousePress(m_window, Qt::LeftButton, {}, start);
    QTest::mouseMove(m_window, start + QPoint(0, -4));
    QCOMPARE(countCalls("start_dragging"), 2);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, start);

    // A double click stays on one spot, so it asks for the toggle once and leaves the drag count
    // at 2.
    QTest::mouseDClick(m_window, Qt::LeftButton, {}, start);
    QCOMPARE(countCalls("toggle_maximize"), 1);
    QCOMPARE(countCalls("start_dragging"), 2);
}

void TestMainWindow::titleBarButtonsGoThroughTheBridge()
{
    auto button = [this](const char *name) {
        return m_window->findChild<QQuickItem *>(QLatin1String(name));
    };
    QQuickItem *minimise = button("minimiseButton");
    QQuickItem *maximise = button("maximiseButton");
    QQuickItem *close = button("closeButton");
    QVERIFY(minimise && maximise && close);
    // No interface instance runs here to hand the views its language; this one is Turkish.
    corvane::l10n::LocaleController locale([] { return QString(); });
    locale.setLocalePreference(QStringLiteral("tr"));
    QVERIFY(corvane::test::useLocale(*m_engine, locale));
    QCOMPARE(minimise->property("label").toString(), QStringLiteral("Küçült"));
    QCOMPARE(maximise->property("label").toString(), QStringLiteral("Büyüt"));
    QCOMPARE(close->property("label").toString(), QStringLiteral("Kapat"));

    auto click = [this](QQuickItem *item) {
        QTest::mouseClick(
            m_window, Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    // Without a window manager nothing maximises the window, so the state is the test's: the
    // button asks to toggle, and its label follows what the host answers after a resize.
    bool maximised = false;
    // The answer reads the local flag by reference, so setting the flag and then emitting a resize
    // plays the part of a window manager.
    m_bridge->registerCommand(CommandDescriptor::synchronous(
        QStringLiteral("plugin:window|is_maximized"), {},
        [&maximised](const QJsonObject &) { return CommandOutcome::success(maximised); }));
    countCalls("toggle_maximize");
    click(maximise);
    QCOMPARE(countCalls("toggle_maximize"), 1);
    maximised = true;
    m_bridge->emitEvent(QStringLiteral("window://resized"), QJsonObject());
    QTRY_COMPARE(maximise->property("label").toString(), QStringLiteral("Eski boyuta getir"));
    maximised = false;
    m_bridge->emitEvent(QStringLiteral("window://resized"), QJsonObject());
    QTRY_COMPARE(maximise->property("label").toString(), QStringLiteral("Büyüt"));

    // Counted instead of carried out, so the window is still there to take the second click.
    countCalls("minimize");
    countCalls("close");
    click(minimise);
    QCOMPARE(countCalls("minimize"), 1);
    click(close);
    QCOMPARE(countCalls("close"), 1);
}

// What the desktop notifications ask before raising one, and what a click on one does.
void TestMainWindow::inForegroundOnlyWhenShownAndFocused()
{
    // Activation is a request to the window system and takes effect later, so the state is waited
    // for before isInForeground() is asked.
    m_window->requestActivate();
    QTRY_VERIFY(m_window->isActive());
    QVERIFY(m_main->isInForeground());

    // Another window takes the focus.
    QWindow other;
    // A plain window of this same process is enough to take the focus away. The main window stays
    // visible meanwhile, which shows that being visible is not enough to be in the foreground.
    other.resize(200, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.requestActivate();
    QTRY_VERIFY(!m_window->isActive());
    QVERIFY(!m_main->isInForeground());

    // A click on a notification brings it back in front.
    m_main->bringToFront();
    QTRY_VERIFY(m_main->isInForeground());

    m_window->showMinimized();
    QTRY_VERIFY(!m_main->isInForeground());
    m_main->bringToFront();
    QTRY_VERIFY(m_main->isInForeground());

    m_window->hide();
    QVERIFY(!m_main->isInForeground());
    // Never attached to a window and given no bridge: the question must still be answered, with
    // false.
    MainWindow unattached(hostConfig().mainWindow, CloseBehaviour::Hide, nullptr);
    QVERIFY(!unattached.isInForeground());
}

void TestMainWindow::laterLaunchBringsTheWindowForward_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QStringList>("links");
    // Hidden behind the tray, or minimised, while another window has the focus; launched
    // again with an invite link, or plainly from the menu.
    const QStringList invite{QStringLiteral("corvane://invite/abc")};
    QTest::newRow("hidden, a link") << false << invite;
    QTest::newRow("minimised, a link") << true << invite;
    QTest::newRow("hidden, no link") << false << QStringList{};
}

void TestMainWindow::laterLaunchBringsTheWindowForward()
{
    QFETCH(bool, minimised);
    QFETCH(QStringList, links);
    QTemporaryDir runtime;
    // A folder of its own keeps the lock and the socket apart from a program running in the user's
    // session.
    SingleInstance instance(runtime.path());
    QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
    DeepLinks deepLinks(hostConfig().deepLinkSchemes, m_bridge.get());
    // Connected before anything is sent, so the hand-off finds both the link handling and the
    // window waiting for it.
    followLaterLaunches(instance, deepLinks, *m_main);
    QSignalSpy events(m_bridge.get(), &HostBridge::hostEvent);

    QWindow other;
    other.resize(200, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // The focus must really be elsewhere first; otherwise the foreground check at the end could
    // pass without the launch having done anything.
    other.requestActivate();
    QTRY_VERIFY(other.isActive());
    if (minimised) {
        m_window->showMinimized();
        QTRY_VERIFY(m_window->windowStates() & Qt::WindowMinimized);
    } else {
        m_window->hide();
        QTRY_VERIFY(!m_window->isVisible());
    }

    // What a later launch sends before it ends.
    QLocalSocket launch;
    // No second program is needed: this socket sends what encodeHandOff() makes of the links, and
    // the retried checks below turn the event loop in which the first instance reads it.
    launch.connectToServer(instance.socketPath());
    QVERIFY(launch.waitForConnected(5000));
    launch.write(encodeHandOff(links));
    launch.flush();

    QTRY_VERIFY(m_main->isInForeground());
    QVERIFY(m_window->isVisible());
    QVERIFY(!other.isActive());
    // Takes the newest link event and gives an empty list when there was none. The row without
    // links expects just that empty list, so for it the raised window is the real check.
    const auto delivered = [&events] {
        QStringList links;
        for (const QList<QVariant> &event : events) {
            if (event.at(0).toString() == u"deep-link://new-url")
                links = event.at(1).toJsonValue().toVariant().toStringList();
        }
        return links;
    };
    QTRY_COMPARE(delivered(), links);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
