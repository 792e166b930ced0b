/*
 * Turns the entries typing under one id into a translated line, with the phrase chosen by how many
 * there are.
 */
#include "messaging/channel/TypingLine.h"

#include "l10n/LocaleController.h"
#include "stores/Stores.h"

namespace corvane::messaging {

QString typingLine(const Stores &stores, const QString &id, const l10n::LocaleController &locale)
{
    const QList<TypingEntry> typing = stores.realtime.state().typing.value(id);
    const auto name = [](const TypingEntry &entry) {
        return entry.displayName.isEmpty() ? entry.username : entry.displayName;
    };
    switch (typing.size()) {
    // An id with no entries yields an empty string, not a translated phrase.
    case 0:
        return {};
    case 1:
        return locale.t(QStringLiteral("typing.one"), {{QStringLiteral("name"), name(typing[0])}});
    case 2:
        return locale.t(QStringLiteral("typing.two"),
                        {{QStringLiteral("first"), name(typing[0])},
                         {QStringLiteral("second"), name(typing[1])}});
    // From three entries on, names are dropped: four people typing pass count 4 and nothing else.
    default:
        return locale.t(QStringLiteral("typing.many"),
                        {{QStringLiteral("count"), int(typing.size())}});
    }
}

} // namespace corvane::messaging
