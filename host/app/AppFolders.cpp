/*
 * Visits four standard writable locations and has makeTreePrivate restrict each distinct folder. A
 * folder that fails is logged and the rest are still handled.
 */
#include "host/app/AppFolders.h"

#include "host/HostLogging.h"
#include "stores/PrivateFiles.h"

#include <QSet>
#include <QStandardPaths>

namespace corvane::host {

void keepAppFoldersPrivate()
{
    QSet<QString> done;
    for (const auto location :
         {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
          QStandardPaths::CacheLocation, QStandardPaths::AppConfigLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // Two locations can resolve to the same path, and Qt returns an empty one when it cannot
        // determine a location.
        if (folder.isEmpty() || done.contains(folder))
            continue;
        done.insert(folder);
        if (!files::makeTreePrivate(folder))
            qCWarning(lcHost) << "could not make" << folder << "private to this user";
    }
}

} // namespace corvane::host
