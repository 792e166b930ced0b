/*
 * Decides which operations may be called, by two kinds of rule: exact names in a set, and prefixes
 * that admit a whole group. mainWindow fills both, joining each plugin's prefix to its short
 * names, so listen becomes plugin:event|listen. allows tries the set first and then the prefixes,
 * and refuses when neither matches. An entry grants permission only; the command must also be
 * registered with the bridge to run.
 */
#include "host/bridge/PermissionList.h"

namespace corvane::host {

namespace {

// Adds to what the set already holds, so successive calls build up one list.
void addGroup(QSet<QString> &into, const QString &prefix, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        into.insert(prefix + QLatin1String(name));
}

} // namespace

PermissionList::PermissionList(QSet<QString> operations, QStringList operationGroups)
    : m_operations(std::move(operations))
    , m_groups(std::move(operationGroups))
{}

PermissionList PermissionList::mainWindow()
{
    QSet<QString> operations;
    // These names carry no plugin prefix. A new command of this kind has to be listed here as well
    // as registered, or the bridge refuses it as not permitted.
    addGroup(operations, QString(),
             {"check_for_app_update", "install_app_update", "open_external_url",
              "upload_presigned_post", "download_attachment_to_path", "sync_tray_menu_state",
              "set_interface_language"});
    addGroup(operations, QStringLiteral("plugin:event|"),
             {"listen", "unlisten", "emit", "emit_to"});
    // Queries only: the interface reads the window but, apart from the actions below, never
    // changes it (no title, size, position or flag setters).
    addGroup(operations, QStringLiteral("plugin:window|"),
             {"title",
              "theme",
              "scale_factor",
              "inner_position",
              "outer_position",
              "inner_size",
              "outer_size",
              "current_monitor",
              "primary_monitor",
              "monitor_from_point",
              "available_monitors",
              "cursor_position",
              "get_all_windows",
              "is_fullscreen",
              "is_minimized",
              "is_maximized",
              "is_focused",
              "is_decorated",
              "is_resizable",
              "is_maximizable",
              "is_minimizable",
              "is_closable",
              "is_visible",
              "is_enabled",
              "is_always_on_top",
              "close",
              "minimize",
              "toggle_maximize",
              "start_dragging",
              "set_focus",
              "show",
              "unminimize",
              "request_user_attention"});
    // Short names may recur between groups without clashing: show is stored here as
    // plugin:notification|show and above as plugin:window|show, and each needs its own entry.
    addGroup(operations, QStringLiteral("plugin:notification|"),
             {"is_permission_granted", "request_permission", "permission_state",
              "check_permissions", "notify", "show", "batch", "cancel", "get_pending", "get_active",
              "remove_active", "register_action_types", "register_listener", "create_channel",
              "delete_channel", "list_channels"});
    addGroup(operations, QStringLiteral("plugin:global-shortcut|"), {"register", "unregister"});
    addGroup(operations, QStringLiteral("plugin:deep-link|"), {"get_current"});
    addGroup(operations, QStringLiteral("plugin:app|"),
             {"name", "version", "identifier", "bundle_type"});
    addGroup(operations, QStringLiteral("plugin:resources|"), {"close"});
    // These four groups are open as a whole, so an operation added to one of them is permitted
    // without a change here. The closing bar is part of the prefix and keeps a longer plugin name
    // that starts alike from matching.
    return PermissionList(std::move(operations),
                          {QStringLiteral("plugin:path|"), QStringLiteral("plugin:image|"),
                           QStringLiteral("plugin:menu|"), QStringLiteral("plugin:tray|")});
}

bool PermissionList::allows(const QString &operation) const
{
    if (m_operations.contains(operation))
        return true;
    for (const QString &group : m_groups) {
        // The size test asks for a name after the prefix: plugin:menu| alone is refused, while
        // plugin:menu|new is admitted.
        if (operation.startsWith(group) && operation.size() > group.size())
            return true;
    }
    return false;
}

} // namespace corvane::host
