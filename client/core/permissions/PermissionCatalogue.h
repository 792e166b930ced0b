#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>

namespace corvane::permissions {

// The names the service uses in permission lists; the text is the wire value.
inline constexpr QStringView kAdministrator = u"Administrator";
inline constexpr QStringView kManageServerSettings = u"ManageServerSettings";
inline constexpr QStringView kCreateInvites = u"CreateInvites";
inline constexpr QStringView kManageInvites = u"ManageInvites";
inline constexpr QStringView kCreateChannels = u"CreateChannels";
inline constexpr QStringView kEditChannels = u"EditChannels";
inline constexpr QStringView kDeleteChannels = u"DeleteChannels";
inline constexpr QStringView kManageChannelOrder = u"ManageChannelOrder";
inline constexpr QStringView kManageRoles = u"ManageRoles";
inline constexpr QStringView kKickMembers = u"KickMembers";
inline constexpr QStringView kMuteMembers = u"MuteMembers";
inline constexpr QStringView kMoveMembers = u"MoveMembers";
inline constexpr QStringView kManageMessages = u"ManageMessages";
inline constexpr QStringView kAddReactions = u"AddReactions";
inline constexpr QStringView kManageReactions = u"ManageReactions";
inline constexpr QStringView kManageCustomEmoji = u"ManageCustomEmoji";
inline constexpr QStringView kUseExternalEmoji = u"UseExternalEmoji";
inline constexpr QStringView kBanMembers = u"BanMembers";
inline constexpr QStringView kTimeoutMembers = u"TimeoutMembers";
inline constexpr QStringView kViewChannel = u"ViewChannel";
inline constexpr QStringView kSendMessages = u"SendMessages";
inline constexpr QStringView kReadMessageHistory = u"ReadMessageHistory";
inline constexpr QStringView kConnect = u"Connect";
inline constexpr QStringView kSpeak = u"Speak";
inline constexpr QStringView kStream = u"Stream";

// Every permission, in the order they are shown to the user.
inline constexpr std::array<QStringView, 25> kAllPermissions{
    kAdministrator,    kManageServerSettings, kCreateInvites,   kManageInvites,
    kCreateChannels,   kEditChannels,         kDeleteChannels,  kManageChannelOrder,
    kManageRoles,      kKickMembers,          kMuteMembers,     kMoveMembers,
    kManageMessages,   kAddReactions,         kManageReactions, kManageCustomEmoji,
    kUseExternalEmoji, kBanMembers,           kTimeoutMembers,  kViewChannel,
    kSendMessages,     kReadMessageHistory,   kConnect,         kSpeak,
    kStream,
};

// Looks a localisation key up in the current language, e.g. l10n::translate bound to a locale.
using Translator = std::function<QString(const QString &key)>;

struct PermissionOption
{
    QString value;
    QString label;
    QString description;

    friend bool operator==(const PermissionOption &, const PermissionOption &) = default;
};

// "serverPermissions.manageRoles.label" for "ManageRoles", and the matching ".description".
QString permissionLabelKey(QStringView permission);
QString permissionDescriptionKey(QStringView permission);

// The catalogue in kAllPermissions order, with texts from `translate`.
QList<PermissionOption> getPermissionOptions(const Translator &translate);

} // namespace corvane::permissions
