#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace corvane::host {

class HostBridge;

// The "corvane" links the system hands the program: those of its own launch, kept for the
// interface to ask for, and those of later launches, passed on as "deep-link://new-url" events.
// The host neither parses them nor acts on them.
class DeepLinks : public QObject
{
    Q_OBJECT

public:
    DeepLinks(QStringList schemes, HostBridge *events, QObject *parent = nullptr);

    // The arguments of a launch that are links of one of the schemes.
    QStringList linksIn(const QStringList &arguments) const;

    void setLaunchLinks(QStringList links) { m_launchLinks = std::move(links); }
    // The launch links as a JSON array, or null when there were none.
    QJsonValue current() const;

    void deliver(const QStringList &links);

private:
    QStringList m_schemes;
    QPointer<HostBridge> m_events;
    QStringList m_launchLinks;
};

void registerDeepLinkCommands(HostBridge &bridge, DeepLinks &links);

} // namespace corvane::host
