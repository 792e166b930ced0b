#pragma once

#include "messaging/content/MessageContent.h"

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

// The names and colours a server's mentions are shown with, as the stores know its members
// and roles now, with the fallbacks in the display language.
MentionNames serverMentionNames(const Stores &stores, const QString &serverId,
                                const l10n::LocaleController &locale);

} // namespace corvane::messaging
