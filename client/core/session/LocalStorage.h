#pragma once

#include <QStandardPaths>
#include <QString>

namespace corvane {

// The program's persistent key-value store (a KeyValueStorage of the stores area, on an INI
// file) lives in the application data folder under this name. Holds the signed-in user record
// and preferences, never a credential.
inline QString localStorageFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/storage.ini");
}

} // namespace corvane
