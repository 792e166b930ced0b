/*
 * Works out which server settings tabs a user may open and which one is shown first. Each tab maps
 * to a set of permissions, one of which is enough, and the tabs are tested in a fixed order that
 * decides both the list and the initial choice.
 */
#include "permissions/SettingsTabs.h"

#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"

#include <initializer_list>

namespace corvane::permissions {

namespace {

bool hasAny(const Server *server, const std::optional<QString> &me,
            std::initializer_list<QStringView> permissions)
{
    for (const QStringView permission : permissions) {
        // The owner passes on the first entry, because hasServerPermission accepts the owner for
        // every name.
        if (hasServerPermission(server, permission, me))
            return true;
    }
    return false;
}

bool tabAllowed(SettingsTab tab, const Server *server, const std::optional<QString> &me)
{
    switch (tab) {
    case SettingsTab::General:
        return hasAny(server, me, {kManageServerSettings});
    case SettingsTab::Permissions:
        return hasAny(server, me, {kEditChannels});
    case SettingsTab::Roles:
        return hasAny(server, me, {kManageRoles});
    case SettingsTab::Emojis:
        return hasAny(server, me, {kManageCustomEmoji});
    case SettingsTab::Moderation:
    case SettingsTab::Bans:
        return hasAny(server, me,
                      {kManageRoles, kKickMembers, kMuteMembers, kBanMembers, kTimeoutMembers});
    case SettingsTab::Invites:
        return hasAny(server, me, {kCreateInvites, kManageInvites});
    }
    // Reached only by a value outside the enumerators, which opens nothing.
    return false;
}

} // namespace

SettingsTabAccess settingsTabs(const Server *server, const std::optional<QString> &me)
{
    static constexpr SettingsTab kOrder[] = {
        SettingsTab::General, SettingsTab::Permissions, SettingsTab::Roles,
        SettingsTab::Emojis,  SettingsTab::Moderation,  SettingsTab::Bans,
        SettingsTab::Invites,
    };
    SettingsTabAccess access;
    bool initialChosen = false;
    for (const SettingsTab tab : kOrder) {
        if (!tabAllowed(tab, server, me))
            continue;
        access.allowed.append(tab);
        // The flag is needed because General is also the default of initial and cannot signal that
        // nothing was chosen. With KickMembers alone, allowed becomes Moderation and Bans, and
        // initial becomes Moderation.
        if (!initialChosen && tab != SettingsTab::Bans) {
            access.initial = tab;
            initialChosen = true;
        }
    }
    return access;
}

} // namespace corvane::permissions
