/*
 * Intercepts closing, showing, focusing and resizing of one frameless window and reports its
 * changes through the bridge. The filter installed by attach turns a close into a hide or a
 * minimise, whichever behaviour is set at that moment. Size and state changes go through a timer
 * before they are reported, while focus changes are reported at once. Window and bridge are
 * guarded pointers that may become null, so they are tested before use.
 */
#include "host/window/MainWindow.h"

#include "host/bridge/HostBridge.h"

#include <QEvent>
#include <QJsonObject>

namespace corvane::host {

MainWindow::MainWindow(WindowConfig config, CloseBehaviour closeBehaviour, HostBridge *events,
                       QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_closeBehaviour(closeBehaviour)
    , m_events(events)
{
    // Starting a running timer restarts it, and a zero interval fires when control returns to the
    // event loop. Going from 800x600 to 1024x768 signals width, then height, but sends one event
    // with 1024x768.
    m_resizeCoalescer.setSingleShot(true);
    m_resizeCoalescer.setInterval(0);
    connect(&m_resizeCoalescer, &QTimer::timeout, this, &MainWindow::emitResized);
}

void MainWindow::attach(QWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    window->setObjectName(m_config.label);
    window->setTitle(m_config.title);
    window->setMinimumSize(m_config.minimumSize);
    // No maximum: the largest size a window may have.
    constexpr int unbounded = (1 << 24) - 1;
    window->setMaximumSize(QSize(unbounded, unbounded));
    window->setFlag(Qt::FramelessWindowHint, true);
    window->installEventFilter(this);

    auto scheduleResized = [this] {
        m_resizeCoalescer.start();
    };
    connect(window, &QWindow::widthChanged, this, scheduleResized);
    connect(window, &QWindow::heightChanged, this, scheduleResized);
    connect(window, &QWindow::windowStateChanged, this, scheduleResized);
    connect(window, &QWindow::activeChanged, this, [this] {
        if (m_events && m_window)
            m_events->emitEvent(QStringLiteral("window://focus-changed"), m_window->isActive());
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // The close is cancelled in every case; the process lives on behind the tray.
        event->ignore();
        handleCloseRequest();
        // Ends delivery here, so the window does not go on to process a close that has already
        // become a hide or minimise.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MainWindow::handleCloseRequest()
{
    if (!m_window)
        return;
    if (m_closeBehaviour == CloseBehaviour::Hide)
        m_window->hide();
    else
        m_window->showMinimized();
}

void MainWindow::showMainWindow()
{
    if (!m_window)
        return;
    unminimise();
    m_window->show();
    setFocus();
}

void MainWindow::toggleFromTray()
{
    if (!m_window)
        return;
    // A minimised window still counts as visible in Qt. Without the second test, a click would
    // hide it instead of bringing it back.
    if (m_window->isVisible() && !(m_window->windowStates() & Qt::WindowMinimized))
        m_window->hide();
    else
        showMainWindow();
}

void MainWindow::minimise()
{
    if (m_window)
        m_window->showMinimized();
}

void MainWindow::toggleMaximise()
{
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowMaximized)
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void MainWindow::unminimise()
{
    // Removes only the minimised flag; the others, such as maximised, are passed back unchanged.
    if (m_window && (m_window->windowStates() & Qt::WindowMinimized))
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
}

void MainWindow::setFocus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->requestActivate();
}

void MainWindow::requestAttention()
{
    if (m_window)
        m_window->alert(0);
}

bool MainWindow::startDragging()
{
    return m_window && m_window->startSystemMove();
}

bool MainWindow::isInForeground() const
{
    return m_window && m_window->isVisible() && !(m_window->windowStates() & Qt::WindowMinimized) &&
           m_window->isActive();
}

void MainWindow::bringToFront()
{
    showMainWindow();
    // The platform may refuse to hand over focus; the alert then still marks the window. Its
    // duration of 0 keeps it going until the window becomes active.
    requestAttention();
}

void MainWindow::emitResized()
{
    if (!m_events || !m_window)
        return;
    m_events->emitEvent(QStringLiteral("window://resized"),
                        QJsonObject{{QStringLiteral("width"), m_window->width()},
                                    {QStringLiteral("height"), m_window->height()}});
}

} // namespace corvane::host
