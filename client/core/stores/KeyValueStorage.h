#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace corvane {

// The program's persistent key-value store as the stores see it.
class KeyValueStorage
{
public:
    virtual ~KeyValueStorage() = default;
    // False when the storage cannot be reached at all; the stores then keep memory only.
    virtual bool isAvailable() const = 0;
    virtual std::optional<QString> item(const QString &key) const = 0;
    // False when the value could not be saved.
    virtual bool setItem(const QString &key, const QString &value) = 0;
    virtual bool removeItem(const QString &key) = 0;
};

// KeyValueStorage on an INI file through QSettings, in a folder and a file only the user's own
// account may open.
class SettingsFileStorage : public KeyValueStorage
{
public:
    explicit SettingsFileStorage(const QString &filePath);
    ~SettingsFileStorage() override;

    bool isAvailable() const override;
    std::optional<QString> item(const QString &key) const override;
    bool setItem(const QString &key, const QString &value) override;
    bool removeItem(const QString &key) override;

private:
    bool flush();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace corvane
