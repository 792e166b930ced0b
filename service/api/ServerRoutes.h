#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

// Servers, channels, categories and their layout, roles, members, read states and overwrites.
void registerServerRoutes(ApiRouter &router);

// Creates a server owned by `ownerId` with its everyone role and two starter channels.
QString createServer(ApiContext &ctx, const QString &ownerId, const QString &name);
// Adds a member with the everyone role only; nothing when already a member.
void addMember(ApiContext &ctx, const QString &serverId, const QString &userId);
QSet<QString> defaultMemberPermissions();
void publishServerEvent(ApiContext &ctx, const QString &serverId, const QString &target);

} // namespace corvane::service
