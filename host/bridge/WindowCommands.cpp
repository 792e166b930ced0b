/*
 * Registers the window commands on the bridge, each under a "plugin:window|" name and each run
 * synchronously. Actions go through addAction and answer success without a value, while yes/no
 * questions go through addQuery and answer a boolean. The handlers hold the main window through a
 * QPointer, so a command that arrives after its destruction does nothing or answers false.
 */
#include "host/bridge/WindowCommands.h"

#include "host/bridge/HostBridge.h"
#include "host/window/MainWindow.h"

namespace corvane::host {

namespace {

// Builds the full command name: "minimize" becomes "plugin:window|minimize".
QString windowCommand(const char *operation)
{
    return QStringLiteral("plugin:window|") + QLatin1String(operation);
}

// Window actions answer null whatever happened: a failed hide, show or focus is not the
// interface's concern.
void addAction(HostBridge &bridge, const char *operation, std::function<void()> action)
{
    bridge.registerCommand(CommandDescriptor::synchronous(
        windowCommand(operation), {}, [action = std::move(action)](const QJsonObject &) {
            action();
            return CommandOutcome::success();
        }));
}

// Wraps a yes/no question about the native window. The handle is looked up anew on each call, so
// the query never holds a window that has since been replaced or destroyed.
void addQuery(HostBridge &bridge, const char *operation, QPointer<MainWindow> window,
              std::function<bool(const QWindow &)> query)
{
    bridge.registerCommand(CommandDescriptor::synchronous(
        windowCommand(operation), {}, [window, query = std::move(query)](const QJsonObject &) {
            QWindow *handle = window ? window->window() : nullptr;
            // With no native window the answer is a plain false, not a failure.
            return CommandOutcome::success(handle ? query(*handle) : false);
        }));
}

} // namespace

void registerWindowCommands(HostBridge &bridge, MainWindow &window)
{
    QPointer<MainWindow> main(&window);
    // Turns a MainWindow method into a parameterless action: onMain(&MainWindow::minimise) gives a
    // lambda that calls minimise() if the window is still alive at that time. The lambda owns
    // copies of the pointer and the method, since it outlives this function.
    auto onMain = [main](void (MainWindow::*operation)()) {
        return [main, operation] {
            if (main)
                (main.data()->*operation)();
        };
    };

    addAction(bridge, "minimize", onMain(&MainWindow::minimise));
    addAction(bridge, "toggle_maximize", onMain(&MainWindow::toggleMaximise));
    addAction(bridge, "unminimize", onMain(&MainWindow::unminimise));
    addAction(bridge, "set_focus", onMain(&MainWindow::setFocus));
    addAction(bridge, "request_user_attention", onMain(&MainWindow::requestAttention));
    // Acts on the native window directly, so both the MainWindow and its window must be there.
    addAction(bridge, "show", [main] {
        if (main && main->window())
            main->window()->show();
    });
    // The same path as the system's close: the close handler turns it into hide or minimise.
    addAction(bridge, "close", [main] {
        if (main && main->window())
            main->window()->close();
    });
    addAction(bridge, "start_dragging", [main] {
        if (main)
            main->startDragging();
    });

    // The window states are a set of flags, so the bit is tested rather than compared: a window
    // can be both minimised and maximised.
    addQuery(bridge, "is_maximized", main,
             [](const QWindow &w) { return bool(w.windowStates() & Qt::WindowMaximized); });
    addQuery(bridge, "is_minimized", main,
             [](const QWindow &w) { return bool(w.windowStates() & Qt::WindowMinimized); });
    addQuery(bridge, "is_visible", main, [](const QWindow &w) { return w.isVisible(); });
    addQuery(bridge, "is_focused", main, [](const QWindow &w) { return w.isActive(); });

    // Registered although no interface may call it: the main window's title is the host's.
    bridge.registerCommand(CommandDescriptor::synchronous(
        windowCommand("set_title"), {{QStringLiteral("title"), ArgumentType::String}},
        [main](const QJsonObject &args) {
            if (main && main->window())
                main->window()->setTitle(args.value(QStringLiteral("title")).toString());
            return CommandOutcome::success();
        }));
}

} // namespace corvane::host
