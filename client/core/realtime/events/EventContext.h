#pragma once

#include "realtime/events/EventCollaborators.h"
#include "realtime/hub/HubTimers.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
} // namespace corvane

namespace corvane::realtime {

// What every domain's handlers work with: the stores, the REST catalogue for small reloads,
// and the collaborators of other parts of the program. Any collaborator may be missing (a
// test, a build without voice); what would use it is then skipped.
struct EventContext
{
    Stores *stores = nullptr; // required
    // The signed-in user's id as the stored "user" record has it.
    std::function<std::optional<QString>()> ownUserId;
    api::Catalogue *catalogue = nullptr;      // reloads and read marks
    ServerReloader *serverReloader = nullptr; // server reloads
    std::function<QString(const QString &key, const QVariantMap &params)> translate;
    std::shared_ptr<HubTimerFactory> timers; // Qt timers when empty
    DesktopNotifier *desktopNotifier = nullptr;
    VoiceActions *voice = nullptr;
    RealtimeSubscriptions *subscriptions = nullptr;
    SignOutAction *signOut = nullptr;
};

// The handlers' shared view of the context: the own id (none when unknown or empty), texts in
// the user's language, and the object that owns their pending reloads.
class EventScope
{
public:
    EventScope(const EventContext &context, QObject &owner)
        : m_context(context)
        , m_owner(owner)
    {}

    Stores &stores() const { return *m_context.stores; }
    const EventContext &context() const { return m_context; }
    // Continuations of reloads end with it.
    QObject *owner() const { return &m_owner; }
    std::optional<QString> ownUserId() const;
    bool isOwnUser(const QString &userId) const { return ownUserId() == userId; }
    QString text(const QString &key, const QVariantMap &params = {}) const;

private:
    const EventContext &m_context;
    QObject &m_owner;
};

using EventHandler = std::function<void(const QJsonArray &arguments)>;
// Event names with their handlers, in registration order.
using EventTable = QList<std::pair<QString, EventHandler>>;

} // namespace corvane::realtime
