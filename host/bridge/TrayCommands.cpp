/*
 * Registers one synchronous bridge command that copies a signed-in flag and a presence text from
 * the arguments into the tray's state. The command succeeds only if the tray still exists and its
 * state accepts both values; otherwise it answers a failure worded in the bridge's current
 * language.
 */
#include "host/bridge/TrayCommands.h"

#include "host/bridge/HostBridge.h"
#include "host/tray/Tray.h"

namespace corvane::host {

void registerTrayCommands(HostBridge &bridge, Tray &tray)
{
    // Becomes null when the tray is destroyed, so a command arriving later fails instead of using
    // a dangling pointer.
    QPointer<Tray> target(&tray);
    // The bridge runs its own commands, so it is there whenever this one runs.
    const HostBridge *answering = &bridge;
    bridge.registerCommand(CommandDescriptor::synchronous(
        QStringLiteral("sync_tray_menu_state"),
        {{QStringLiteral("isAuthenticated"), ArgumentType::Boolean},
         {QStringLiteral("presencePreference"), ArgumentType::String}},
        [target, answering](const QJsonObject &args) {
            const bool synced =
                target &&
                target->state().sync(args.value(QStringLiteral("isAuthenticated")).toBool(),
                                     args.value(QStringLiteral("presencePreference")).toString());
            return synced ? CommandOutcome::success()
                          : CommandOutcome::failure(
                                answering->text(QStringLiteral("hostBridge.trayNotUpdated")));
        }));
}

} // namespace corvane::host
