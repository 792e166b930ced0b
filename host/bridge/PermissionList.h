#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane::host {

// The host operations a window's interface may call. Anything not on the list is refused before
// its command runs, whether or not the host implements it.
class PermissionList
{
public:
    PermissionList(QSet<QString> operations, QStringList operationGroups);

    // The list of the interface in the main window.
    static PermissionList mainWindow();

    bool allows(const QString &operation) const;

private:
    QSet<QString> m_operations;
    // Prefixes such as "plugin:path|" that admit every operation of one group.
    QStringList m_groups;
};

} // namespace corvane::host
