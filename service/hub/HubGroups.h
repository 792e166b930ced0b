#pragma once

// The complete type, not a forward declaration: the hash containers of connection pointers are
// instantiated here and in the server, and with the class incomplete in one unit only the two
// instantiations disagreed (a set missed a pointer just inserted into it).
#include "service/hub/HubClientConnection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane::service::hub {

// Which connections are in which group. Groups belong to connections: they hold no state of
// their own and vanish once their last connection leaves.
class HubGroups
{
public:
    void add(const QString &group, HubClientConnection *connection);
    void remove(const QString &group, HubClientConnection *connection);
    void removeConnection(HubClientConnection *connection);

    bool contains(const QString &group, HubClientConnection *connection) const;
    // Every connection in any of the groups, each once, in a stable order (first group first).
    QList<HubClientConnection *> members(const QStringList &groups) const;
    QSet<QString> groupsOf(HubClientConnection *connection) const
    {
        return m_groupsOf.value(connection);
    }
    qsizetype groupCount() const { return m_members.size(); }

private:
    QHash<QString, QList<HubClientConnection *>> m_members;
    QHash<HubClientConnection *, QSet<QString>> m_groupsOf;
};

} // namespace corvane::service::hub
