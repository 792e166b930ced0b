/*
 * Answers window questions from two sources. The interface's own focus and visibility are read
 * synchronously from Qt, while the shell window's flags and operations travel as host commands and
 * come back as futures. Reads go through query() and operations through action(), which both build
 * the command name with windowCommand() and cope with a missing host. Changes from either source
 * are re-emitted as signals.
 */
#include "HostWindowControl.h"

#include "Async.h"
#include "HostChannel.h"

#include <QGuiApplication>
#include <QWindow>

namespace corvane::shell {

namespace {

// Prefixes the operation, so "is_focused" becomes "plugin:window|is_focused".
QString windowCommand(const char *operation)
{
    return QStringLiteral("plugin:window|") + QLatin1String(operation);
}

} // namespace

HostWindowControl::HostWindowControl(HostChannel *host, QObject *parent)
    : notifications::WindowControl(parent)
    , m_host(host)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Both signals go out on every state change without comparing to the last value,
                // so a listener may hear the same visibility twice in a row.
                emit interfaceFocusChanged(state == Qt::ApplicationActive);
                emit interfaceVisibilityChanged(interfaceVisible());
            });
    if (m_host) {
        connect(m_host, &HostChannel::hostEvent, this,
                [this](const QString &name, const QJsonValue &payload) {
                    // A payload that is not a boolean is dropped, since toBool() would turn it
                    // into false and report a loss of focus.
                    if (name == QLatin1String("window://focus-changed") && payload.isBool())
                        emit shellFocusChanged(payload.toBool());
                });
    }
}

bool HostWindowControl::interfaceFocused() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool HostWindowControl::interfaceVisible() const
{
    // One shown window is enough; with no windows at all the result is false. Minimized is tested
    // separately because Qt still counts a minimized window as visible.
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) {
        return window->isVisible() && window->visibility() != QWindow::Minimized;
    });
}

QFuture<std::optional<bool>> HostWindowControl::isFocused()
{
    return query("is_focused");
}

QFuture<std::optional<bool>> HostWindowControl::isVisible()
{
    return query("is_visible");
}

QFuture<std::optional<bool>> HostWindowControl::isMinimized()
{
    return query("is_minimized");
}

QFuture<void> HostWindowControl::unminimize()
{
    return action("unminimize");
}

QFuture<void> HostWindowControl::show()
{
    return action("show");
}

QFuture<void> HostWindowControl::setFocus()
{
    return action("set_focus");
}

QFuture<void> HostWindowControl::requestUserAttention()
{
    return action("request_user_attention");
}

// An empty optional means unknown: no host, a refusal, or an answer that is not a boolean. False
// therefore means that the host really said no.
QFuture<std::optional<bool>> HostWindowControl::query(const char *operation)
{
    if (!m_host)
        return QtFuture::makeReadyFuture(std::optional<bool>());
    return async::continueWith(m_host->invoke(windowCommand(operation), {}), this,
                               [](const HostAnswer &answer) -> std::optional<bool> {
                                   if (!answer.ok() || !answer.value.isBool())
                                       return std::nullopt;
                                   return answer.value.toBool();
                               });
}

QFuture<void> HostWindowControl::action(const char *operation)
{
    if (!m_host)
        return QtFuture::makeReadyFuture();
    // The answer is discarded, so a finished future tells the caller that the host replied, not
    // that the operation succeeded.
    return async::continueWith(m_host->invoke(windowCommand(operation), {}), this,
                               [](const HostAnswer &) {});
}

} // namespace corvane::shell
