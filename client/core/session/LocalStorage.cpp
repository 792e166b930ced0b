/*
 * Keeps string entries in one INI-format QSettings. Reads and writes pass their keys through the
 * same mapping, so an entry is found again under the key it was stored with. Each change is synced
 * to disk at once, and the returned bool reports on the file, not on the value in memory.
 */
#include "LocalStorage.h"

#include "SessionLog.h"

#include <QStandardPaths>

namespace corvane {

namespace {
// Keys are plain or dotted text; QSettings would read "/" as a group separator.
QString settingsKey(const QString &key)
{
    return QString(key).replace(u'/', u'\\');
}
} // namespace

LocalStorage::LocalStorage(const QString &filePath)
    : m_settings(filePath, QSettings::IniFormat)
{}

QString LocalStorage::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/storage.ini");
}

std::optional<QString> LocalStorage::item(const QString &key) const
{
    const QVariant value = m_settings.value(settingsKey(key));
    // An invalid variant means the key is absent; a stored empty string still comes back as a
    // value.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool LocalStorage::setItem(const QString &key, const QString &value)
{
    m_settings.setValue(settingsKey(key), value);
    return flush();
}

bool LocalStorage::removeItem(const QString &key)
{
    m_settings.remove(settingsKey(key));
    return flush();
}

bool LocalStorage::flush()
{
    m_settings.sync();
    if (m_settings.status() == QSettings::NoError)
        return true;
    qCWarning(lcSession) << "local storage could not be written:" << m_settings.fileName();
    return false;
}

} // namespace corvane
