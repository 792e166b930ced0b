/*
 * Picks the program's links out of launch arguments and gets them to the interface in two ways.
 * Links of the first launch are stored and answered whenever the interface asks through the
 * registered command; links of later launches are emitted at once as a bridge event and not
 * stored.
 */
#include "host/links/DeepLinks.h"

#include "host/HostLogging.h"
#include "host/bridge/HostBridge.h"

#include <QJsonArray>

namespace corvane::host {

DeepLinks::DeepLinks(QStringList schemes, HostBridge *events, QObject *parent)
    : QObject(parent)
    , m_schemes(std::move(schemes))
    , m_events(events)
{}

QStringList DeepLinks::linksIn(const QStringList &arguments) const
{
    QStringList links;
    for (const QString &argument : arguments) {
        for (const QString &scheme : m_schemes) {
            // The colon belongs to the test, so a longer scheme that merely begins with the same
            // letters does not match. Case is ignored, as URL schemes are case-insensitive.
            if (argument.startsWith(scheme + u':', Qt::CaseInsensitive)) {
                links.append(argument);
                // One match is enough; going on could add the same argument twice.
                break;
            }
        }
    }
    return links;
}

QJsonValue DeepLinks::current() const
{
    if (m_launchLinks.isEmpty())
        return QJsonValue::Null;
    return QJsonArray::fromStringList(m_launchLinks);
}

void DeepLinks::deliver(const QStringList &links)
{
    // The links may carry one-time codes: only their number goes to the log.
    qCDebug(lcHost) << "passed on" << links.size() << "link(s) of a later launch";
    // The bridge may already be gone, and a launch without links must not raise an empty event.
    if (m_events && !links.isEmpty())
        m_events->emitEvent(QStringLiteral("deep-link://new-url"),
                            QJsonArray::fromStringList(links));
}

void registerDeepLinkCommands(HostBridge &bridge, DeepLinks &links)
{
    QPointer<DeepLinks> source(&links);
    bridge.registerCommand(CommandDescriptor::synchronous(
        QStringLiteral("plugin:deep-link|get_current"), {}, [source](const QJsonObject &) {
            return CommandOutcome::success(source ? source->current() : QJsonValue::Null);
        }));
}

} // namespace corvane::host
