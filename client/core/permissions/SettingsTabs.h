#pragma once

#include "records/ServerRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::permissions {

// The server settings dialog's tabs, in the order it shows them.
enum class SettingsTab
{
    General,
    Permissions,
    Roles,
    Emojis,
    Moderation,
    Bans,
    Invites
};

struct SettingsTabAccess
{
    QList<SettingsTab> allowed; // in SettingsTab order
    SettingsTab initial = SettingsTab::General;

    bool allows(SettingsTab tab) const { return allowed.contains(tab); }
    friend bool operator==(const SettingsTabAccess &, const SettingsTabAccess &) = default;
};

// Each tab opens for the permission its actions need (any one of the moderation ones for
// Moderation and Bans). The dialog opens on the first allowed tab, never on Bans, which is
// reached from Moderation; with nothing allowed it stays on General.
SettingsTabAccess settingsTabs(const Server *server, const std::optional<QString> &me);

} // namespace corvane::permissions
