/*
 * Turns the title bar's controls into named host commands and keeps a local copy of the window's
 * maximised state. That copy changes only through readMaximized(), which runs at construction and
 * after each resize event; toggling merely sends the command and leaves the state to the next
 * read.
 */
#include "shell/app/TitleBarModel.h"

#include "async/Async.h"
#include "shell/app/HostChannel.h"

namespace corvane::shell {

namespace {

QString windowCommandName(const char *operation)
{
    return QStringLiteral("plugin:window|") + QLatin1String(operation);
}

} // namespace

TitleBarModel::TitleBarModel(HostChannel *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    // Returning here also keeps readMaximized() from running without a host, as it uses m_host
    // unchecked.
    if (!m_host)
        return;
    connect(m_host, &HostChannel::hostEvent, this, [this](const QString &name, const QJsonValue &) {
        if (name == QLatin1String("window://resized"))
            readMaximized();
    });
    readMaximized();
}

QString TitleBarModel::maximiseKey() const
{
    return m_maximized ? QStringLiteral("titleBar.restore") : QStringLiteral("titleBar.maximize");
}

void TitleBarModel::minimise()
{
    windowCommand("minimize");
}

void TitleBarModel::toggleMaximise()
{
    windowCommand("toggle_maximize");
}

void TitleBarModel::close()
{
    windowCommand("close");
}

void TitleBarModel::startDragging()
{
    windowCommand("start_dragging");
}

void TitleBarModel::windowCommand(const char *operation)
{
    // A window command answers null whatever happened; there is nothing to wait for.
    if (m_host)
        m_host->invoke(windowCommandName(operation), {});
}

void TitleBarModel::readMaximized()
{
    // Numbers the read so that its callback can tell whether a newer one has begun. If reads 1 and
    // 2 are both under way, m_lastRead is 2 and answer 1 is dropped, even when it arrives last.
    const quint64 read = ++m_lastRead;
    async::whenFinished(m_host->invoke(windowCommandName("is_maximized"), {}), this,
                        [this, read](std::optional<HostAnswer> answer) {
                            if (read != m_lastRead || !answer || !answer->ok())
                                return;
                            // toBool() gives false for a value that is not a JSON boolean.
                            const bool maximized = answer->value.toBool();
                            if (maximized == m_maximized)
                                return;
                            m_maximized = maximized;
                            emit maximizedChanged();
                        });
}

} // namespace corvane::shell
