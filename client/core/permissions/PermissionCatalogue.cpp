/*
 * Derives translation keys from permission names and uses them to build the list of permission
 * options, in the order of kAllPermissions.
 */
#include "permissions/PermissionCatalogue.h"

namespace corvane::permissions {

namespace {

QString keyFor(QStringView permission, QStringView suffix)
{
    QString key = QStringLiteral("serverPermissions.");
    // Only the first letter is lowered: "ManageRoles" with ".label" gives
    // "serverPermissions.manageRoles.label". The test is needed because first(1) requires at least
    // one character.
    if (!permission.isEmpty()) {
        key.append(permission.first(1).toString().toLower());
        key.append(permission.sliced(1));
    }
    key.append(suffix);
    return key;
}

} // namespace

QString permissionLabelKey(QStringView permission)
{
    return keyFor(permission, u".label");
}

QString permissionDescriptionKey(QStringView permission)
{
    return keyFor(permission, u".description");
}

// The translate function is called without a check, so it must be set.
QList<PermissionOption> getPermissionOptions(const Translator &translate)
{
    QList<PermissionOption> options;
    options.reserve(qsizetype(kAllPermissions.size()));
    for (const QStringView permission : kAllPermissions) {
        options.append({permission.toString(), translate(permissionLabelKey(permission)),
                        translate(permissionDescriptionKey(permission))});
    }
    return options;
}

} // namespace corvane::permissions
