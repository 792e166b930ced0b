#include "host/HostApp.h"

#include "host/HostConfig.h"
#include "host/HostLogging.h"
#include "host/app/AppFolders.h"
#include "host/app/BridgeHostChannel.h"
#include "host/bridge/HostBridge.h"
#include "host/bridge/LanguageCommands.h"
#include "host/bridge/TransferCommands.h"
#include "host/bridge/TrayCommands.h"
#include "host/bridge/WindowCommands.h"
#include "host/interface/InterfaceEngine.h"
#include "host/language/HostLanguage.h"
#include "host/links/DeepLinks.h"
#include "host/links/LaterLaunches.h"
#include "host/links/SingleInstance.h"
#include "host/platform/DBusNotifications.h"
#include "host/platform/KeychainCredentialStore.h"
#include "host/platform/NetworkReturnWatcher.h"
#include "host/platform/WakeUpWatcher.h"
#include "host/platform/X11GlobalShortcuts.h"
#include "host/transfers/Transfers.h"
#include "host/tray/Tray.h"
#include "host/window/MainWindow.h"
#include "net/NetworkPolicy.h"
#include "realtime/ResumeSignals.h"
#include "session/LocalStorage.h"
#include "session/SessionStorage.h"
#include "shell/app/InterfaceHost.h"
#include "stores/KeyValueStorage.h"
#include "stores/Stores.h"
#include "voice/audio/QtAudioEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QQuickWindow>
#include <QShortcut>
#include <QSystemTrayIcon>

namespace corvane::host {

namespace {

Q_LOGGING_CATEGORY(lcStartup, "corvane.host.startup", QtWarningMsg)

// Copy, paste and select all are handled by the interface's text fields; quitting is the
// application's.
void installApplicationShortcuts(QWindow &window)
{
    auto *quit = new QShortcut(QKeySequence::Quit, &window);
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, qApp, [] { QCoreApplication::exit(0); });
}

// Start-up figures: the first frame that shows the signed-in user's servers (after a restored
// session or a sign-in), once per run.
void markWhenServersShown(shell::InterfaceHost &interfaceHost, QQuickWindow &window,
                          std::function<void(const char *)> mark)
{
    auto watch = std::make_shared<Subscription>();
    auto done = std::make_shared<bool>(false);
    auto follow = [&interfaceHost, &window, mark, watch, done] {
        watch->reset();
        shell::AppContext *context = interfaceHost.context();
        if (!context || *done)
            return;
        *watch = context->stores().server.subscribe(
            [&window, mark, watch, done](const ServerState &next, const ServerState &) {
                if (next.servers.isEmpty() || *done)
                    return;
                *done = true;
                QObject::connect(
                    &window, &QQuickWindow::frameSwapped, &window,
                    [mark] { mark("servers shown"); }, Qt::SingleShotConnection);
                window.update();
            });
    };
    QObject::connect(&interfaceHost, &shell::InterfaceHost::contextChanged, &window, follow);
    follow();
}

} // namespace

int run(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    auto mark = [&clock](const char *step) {
        qCDebug(lcStartup, "%lld ms: %s", static_cast<long long>(clock.elapsed()), step);
    };
    chooseRenderer();
    QApplication app(argc, argv);

    mark("application");
    const HostConfig config = hostConfig();
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(config.productName);
    QApplication::setApplicationVersion(config.version);
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    // The process lives on behind the tray while its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    // The interface tells the host its language once it starts and on every change; the
    // host's own words (tray, refusals, desktop notifications) follow it.
    HostLanguage language;
    HostBridge bridge(PermissionList::mainWindow());
    bridge.useLanguage(language);
    registerLanguageCommands(bridge, language);
    HostBridge::install(&bridge);

    // Links: a later launch hands its links to this process and ends here.
    DeepLinks links(config.deepLinkSchemes, &bridge);
    links.setLaunchLinks(links.linksIn(QApplication::arguments().mid(1)));
    SingleInstance instance(SingleInstance::defaultRuntimeDirectory());
    switch (instance.claim()) {
    case SingleInstance::Role::Secondary:
        if (instance.handOff(links.linksIn(QApplication::arguments().mid(1))))
            return 0;
        qCritical("Corvane is already running but did not take this launch's links.");
        return 1;
    case SingleInstance::Role::Failed:
        qCWarning(lcHost) << "cannot make sure that Corvane runs once; going on without";
        break;
    case SingleInstance::Role::Primary:
        break;
    }
    keepAppFoldersPrivate();

    mark("single instance");

    // Global shortcuts and the updater set themselves up here as they arrive; neither is
    // needed for the first frame. The platform services the interface uses come with it below.

    // Commands. The tray's menu exists before the interface loads so that its first sync has
    // something to change; the icon follows the window.
    MainWindow mainWindow(config.mainWindow, CloseBehaviour::Hide, &bridge);
    followLaterLaunches(instance, links, mainWindow);
    Tray tray(&mainWindow, &bridge, language, [] { QCoreApplication::exit(0); });
    tray.buildMenu();
    registerWindowCommands(bridge, mainWindow);
    registerTrayCommands(bridge, tray);
    registerDeepLinkCommands(bridge, links);
    Transfers transfers;
    registerTransferCommands(bridge, transfers);

    mark("commands and tray menu");

    // The interface instance: what survives a reload of the interface lives here, the rest in
    // the instance the InterfaceHost builds. The platform services are the host's; the
    // interface knows them by its own contracts. Reading the stored session starts now and runs
    // while the views load.
    KeychainCredentialStore credentials(QStringLiteral("corvane"));
    // Desktop notifications are set up once per run, before any view shows; they ask the window
    // itself whether it is in front.
    DBusNotifications desktopNotifications(mainWindow, language);
    desktopNotifications.start();
    // A hub that is down tries again at once when the network returns or the machine wakes.
    realtime::ResumeSignals resumeSignals;
    NetworkReturnWatcher networkReturn(resumeSignals);
    WakeUpWatcher wakeUp(resumeSignals, QDBusConnection::systemBus());
    SettingsFileStorage localStorage(localStorageFilePath());
    SessionStorage sessionStorage;
    BridgeHostChannel hostChannel(bridge);
    shell::AppConfig interfaceConfig;
    interfaceConfig.endpoints = ServiceEndpoints::fromBuildConfig();
    interfaceConfig.networkPolicy =
        std::make_shared<const net::NetworkPolicy>(net::NetworkPolicyConfig::fromBuild());
    interfaceConfig.credentials = &credentials;
    interfaceConfig.localStorage = &localStorage;
    interfaceConfig.sessionStorage = &sessionStorage;
    interfaceConfig.host = &hostChannel;
    interfaceConfig.desktopNotifications = &desktopNotifications;
    interfaceConfig.resumeSignals = &resumeSignals;
    // The sound devices are the run's: an interface reload keeps them.
    voice::QtAudioEngine audio;
    interfaceConfig.voiceSession = true;
    interfaceConfig.audio = &audio;
    // Push-to-talk's key: a grab on X11; elsewhere none ("unsupported").
    const std::unique_ptr<X11GlobalShortcuts> shortcuts = X11GlobalShortcuts::create();
    interfaceConfig.shortcuts = shortcuts.get();
    shell::InterfaceHost interfaceHost(interfaceConfig);
    shell::InterfaceHost::install(&interfaceHost);
    interfaceHost.start();
    mark("interface instance");

    InterfaceEngine engine;
    engine.load(QUrl(config.frontEndEntry));
    auto *window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        qCritical("Corvane could not load its interface.");
        return 1;
    }
    mark("interface loaded");
    mainWindow.attach(window);
    installApplicationShortcuts(*window);
    window->resize(config.mainWindow.initialSize);
    window->show();
    window->requestActivate();

    mark("window shown");

    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/corvane/resources/corvane.svg")));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray host a hidden window could never come back.
        qCWarning(lcHost) << "no system tray host; closing the window will minimise it";
        mainWindow.setCloseBehaviour(CloseBehaviour::Minimise);
    }
    if (!tray.createIcon()) {
        qCritical("Corvane could not create its tray icon.");
        return 1;
    }
    mark("tray icon");
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [mark] { mark("first frame"); },
        Qt::SingleShotConnection);
    markWhenServersShown(interfaceHost, *window, mark);
    return app.exec();
}

} // namespace corvane::host
