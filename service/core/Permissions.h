#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane::service {

class Database;

namespace permission {
const QStringList &all();
bool isKnown(const QString &name);
QSet<QString> parse(const QString &stored);
QString store(const QSet<QString> &names);
QStringList ordered(const QSet<QString> &names); // in catalogue order, for answers
} // namespace permission

// The one place that decides who may do what in a server; the permission lists sent with
// servers and channels come from here too, so what the client shows matches what is enforced.
class Permissions
{
public:
    explicit Permissions(Database &db)
        : m_db(db)
    {}

    bool isMember(const QString &serverId, const QString &userId) const;
    bool isOwner(const QString &serverId, const QString &userId) const;
    // Everything for the owner and for Administrator; the union of the member's roles otherwise
    // (the everyone role included). Empty for non-members.
    QSet<QString> serverPermissions(const QString &serverId, const QString &userId) const;
    // The server permissions with the category's and then the channel's overwrites applied
    // (everyone, then roles, then the member).
    QSet<QString> channelPermissions(const QString &channelId, const QString &userId) const;
    bool hasServer(const QString &serverId, const QString &userId, const QString &permission) const;
    bool hasChannel(const QString &channelId, const QString &userId,
                    const QString &permission) const;
    // The member's most senior non-default role position; 0 with only the everyone role.
    int highestRolePosition(const QString &serverId, const QString &userId) const;
    // The shared moderation rule: owner acts on anyone but themself; others need the
    // permission and a strictly higher rank than the target, who must not be the owner.
    bool canModerate(const QString &serverId, const QString &actorId, const QString &targetId,
                     const QString &permission) const;
    bool canManageRole(const QString &serverId, const QString &actorId, int rolePosition,
                       bool isDefault) const;

    // Throwing forms for handlers.
    void requireMember(const QString &serverId, const QString &userId) const;
    void requireServer(const QString &serverId, const QString &userId,
                       const QString &permission) const;
    void requireChannel(const QString &channelId, const QString &userId,
                        const QString &permission) const;

private:
    Database &m_db;
};

} // namespace corvane::service
