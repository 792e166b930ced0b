/*
 * Records group membership in two hashes that mirror each other, one from group to connections and
 * one from connection to groups. Each change is made in both, and an entry is erased once it is
 * empty, so the number of groups counts only groups with somebody in them.
 */
#include "service/hub/HubGroups.h"

namespace corvane::service::hub {

void HubGroups::add(const QString &group, HubClientConnection *connection)
{
    QSet<QString> &groups = m_groupsOf[connection];
    // A repeated join stops here, which keeps each connection at most once in a group's list.
    if (groups.contains(group))
        return;
    groups.insert(group);
    m_members[group].append(connection);
}

void HubGroups::remove(const QString &group, HubClientConnection *connection)
{
    auto groups = m_groupsOf.find(connection);
    if (groups == m_groupsOf.end() || !groups->remove(group))
        return;
    if (groups->isEmpty())
        m_groupsOf.erase(groups);
    auto members = m_members.find(group);
    // Found without a check, because the set above just proved the membership and both hashes
    // change together.
    members->removeOne(connection);
    if (members->isEmpty())
        m_members.erase(members);
}

void HubGroups::removeConnection(HubClientConnection *connection)
{
    const QSet<QString> groups = m_groupsOf.take(connection);
    for (const QString &group : groups) {
        auto members = m_members.find(group);
        members->removeOne(connection);
        if (members->isEmpty())
            m_members.erase(members);
    }
}

bool HubGroups::contains(const QString &group, HubClientConnection *connection) const
{
    const auto groups = m_groupsOf.constFind(connection);
    return groups != m_groupsOf.cend() && groups->contains(group);
}

QList<HubClientConnection *> HubGroups::members(const QStringList &groups) const
{
    QList<HubClientConnection *> result;
    // One group's list holds no duplicates, so it is returned without the set used below.
    if (groups.size() == 1)
        return m_members.value(groups.first());
    QSet<HubClientConnection *> seen;
    for (const QString &group : groups) {
        const auto members = m_members.constFind(group);
        if (members == m_members.cend())
            continue;
        for (HubClientConnection *connection : *members) {
            if (!seen.contains(connection)) {
                seen.insert(connection);
                result.append(connection);
            }
        }
    }
    return result;
}

} // namespace corvane::service::hub
