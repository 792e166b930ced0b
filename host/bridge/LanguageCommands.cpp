/*
 * Registers the one command that passes the interface's language on to HostLanguage.
 */
#include "host/bridge/LanguageCommands.h"

#include "host/bridge/HostBridge.h"
#include "host/language/HostLanguage.h"

#include <QPointer>

namespace corvane::host {

void registerLanguageCommands(HostBridge &bridge, HostLanguage &language)
{
    QPointer<HostLanguage> target(&language);
    // The handler is stored in this same bridge, so the pointer is valid whenever the bridge runs
    // it.
    const HostBridge *answering = &bridge;
    bridge.registerCommand(CommandDescriptor::synchronous(
        QStringLiteral("set_interface_language"),
        {{QStringLiteral("language"), ArgumentType::String}},
        [target, answering](const QJsonObject &args) {
            const QString wanted = args.value(QStringLiteral("language")).toString();
            // A rejected language and a HostLanguage that no longer exists give the same failure,
            // worded in the language the bridge is using at that moment.
            if (target && target->setLanguage(wanted))
                return CommandOutcome::success();
            return CommandOutcome::failure(
                answering->text(QStringLiteral("hostBridge.unknownLanguage"),
                                {{QStringLiteral("language"), wanted}}));
        }));
}

} // namespace corvane::host
