#pragma once

#include "host/HostConfig.h"
#include "host/platform/ForegroundWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace corvane::host {

class HostBridge;

// What a close request does to the main window. Hiding is right while a tray icon can bring the
// window back; without a tray host the window is only minimised so it stays reachable.
enum class CloseBehaviour
{
    Hide,
    Minimise
};

// The host's handle on the window labelled "main": its close handling, the operations the tray
// and the bridge perform on it, and the window events the interface listens to. The window
// itself is created later than this handler (by the QML engine), and every operation does
// nothing while there is none.
class MainWindow : public QObject, public ForegroundWindow
{
    Q_OBJECT

public:
    MainWindow(WindowConfig config, CloseBehaviour closeBehaviour, HostBridge *events,
               QObject *parent = nullptr);

    void attach(QWindow *window);
    QWindow *window() const { return m_window.data(); }
    CloseBehaviour closeBehaviour() const { return m_closeBehaviour; }
    void setCloseBehaviour(CloseBehaviour behaviour) { m_closeBehaviour = behaviour; }

    // Un-minimises, shows and focuses, in this order.
    void showMainWindow();
    // The tray icon's left click: hide a visible window, bring back any other.
    void toggleFromTray();

    void minimise();
    void toggleMaximise();
    void unminimise();
    void setFocus();
    void requestAttention();
    bool startDragging();

    // ForegroundWindow: what the desktop notifications ask of the window.
    bool isInForeground() const override;
    void bringToFront() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleCloseRequest();
    void emitResized();

    WindowConfig m_config;
    CloseBehaviour m_closeBehaviour;
    QPointer<HostBridge> m_events;
    QPointer<QWindow> m_window;
    // A resize changes width and height one after the other; the interface hears it once.
    QTimer m_resizeCoalescer;
};

} // namespace corvane::host
