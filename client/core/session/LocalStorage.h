#pragma once

#include <QSettings>
#include <QString>

#include <optional>

namespace corvane {

// The program's persistent key-value store: one INI file in the application data folder.
// Holds the signed-in user record and preferences, never a credential.
class LocalStorage
{
public:
    explicit LocalStorage(const QString &filePath);

    // The file used by the program: "storage.ini" in the application data folder.
    static QString defaultFilePath();

    std::optional<QString> item(const QString &key) const;
    // False when the file could not be written; the value is then kept for this run only.
    bool setItem(const QString &key, const QString &value);
    bool removeItem(const QString &key);

private:
    bool flush();

    mutable QSettings m_settings;
};

} // namespace corvane
