#pragma once

#include "records/ServerRecords.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace corvane::permissions {

// `me` is the signed-in user's id; without one, or on a server record that names no owner,
// nobody is the owner.
bool isServerOwner(const Server *server, const std::optional<QString> &me);

// The owner holds every permission; Administrator in the server list grants all of them.
bool hasServerPermission(const Server *server, QStringView permission,
                         const std::optional<QString> &me);

// Decided by the channel's effective list alone (overwrites are already folded into it by the
// service), so a server-wide grant does not leak into a channel that withholds it.
bool hasChannelPermission(const Server *server, const Channel *channel, QStringView permission,
                          const std::optional<QString> &me);

// Pinning and other message moderation: Administrator or ManageMessages in the channel's own
// list when the service sent one, or in the server's. Only the lists count here, not ownership.
bool canManageMessages(const Server *server, const Channel *channel);

} // namespace corvane::permissions
