#pragma once

#include "service/hub/HubAccess.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::service::hub {

class HubClientConnection;
class HubGroups;

struct MethodOutcome
{
    std::optional<QJsonValue> result;
    std::optional<QString> error;

    static MethodOutcome done() { return {}; }
    static MethodOutcome failed(QString error) { return {std::nullopt, std::move(error)}; }
};

// The methods clients invoke. Group joins are checked against the stored memberships, never
// taken on the client's word; typing is relayed to the others in the channel or conversation.
class HubMethods
{
public:
    // Delivers an event to the groups, skipping every connection of `exceptUserId`.
    using Relay = std::function<void(const QString &group, const QString &target,
                                     const QJsonArray &arguments, const QString &exceptUserId)>;

    HubMethods(HubDirectory &directory, HubGroups &groups, Relay relay);

    MethodOutcome invoke(HubClientConnection &caller, const QString &target,
                         const QJsonArray &arguments);

private:
    MethodOutcome join(HubClientConnection &caller, const QString &group, bool allowed,
                       const QString &refusal);
    MethodOutcome typing(HubClientConnection &caller, const QString &group, const QString &target,
                         const QString &idKey, const QString &id);

    HubDirectory &m_directory;
    HubGroups &m_groups;
    Relay m_relay;
};

} // namespace corvane::service::hub
