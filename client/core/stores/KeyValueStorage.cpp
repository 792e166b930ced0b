#include "stores/KeyValueStorage.h"

#include "stores/PrivateFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace corvane {

namespace {

// The folder and the file exist, the owner's alone, before the first value is written: the
// settings file keeps the mode of the file it replaces.
const QString &madePrivate(const QString &filePath)
{
    files::makePrivateFolder(QFileInfo(filePath).absolutePath());
    files::makePrivateFile(filePath);
    return filePath;
}

} // namespace

SettingsFileStorage::SettingsFileStorage(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(madePrivate(filePath), QSettings::IniFormat))
{}

SettingsFileStorage::~SettingsFileStorage() = default;

bool SettingsFileStorage::isAvailable() const
{
    // A file that exists but cannot be read is unreachable storage, not an empty one.
    const QFileInfo info(m_settings->fileName());
    if (info.exists() && !info.isReadable())
        return false;
    return m_settings->status() != QSettings::AccessError;
}

std::optional<QString> SettingsFileStorage::item(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool SettingsFileStorage::setItem(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    return flush();
}

bool SettingsFileStorage::removeItem(const QString &key)
{
    m_settings->remove(key);
    return flush();
}

bool SettingsFileStorage::flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace corvane
