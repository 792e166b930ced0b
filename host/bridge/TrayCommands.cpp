#include "host/bridge/TrayCommands.h"

#include "host/bridge/HostBridge.h"
#include "host/tray/Tray.h"

namespace corvane::host {

void registerTrayCommands(HostBridge &bridge, Tray &tray)
{
    QPointer<Tray> target(&tray);
    bridge.registerCommand(CommandDescriptor::synchronous(
        QStringLiteral("sync_tray_menu_state"),
        {{QStringLiteral("isAuthenticated"), ArgumentType::Boolean},
         {QStringLiteral("presencePreference"), ArgumentType::String}},
        [target](const QJsonObject &args) {
            const bool synced =
                target &&
                target->state().sync(args.value(QStringLiteral("isAuthenticated")).toBool(),
                                     args.value(QStringLiteral("presencePreference")).toString());
            return synced ? CommandOutcome::success()
                          : CommandOutcome::failure(QStringLiteral("Tray menüsü güncellenemedi."));
        }));
}

} // namespace corvane::host
